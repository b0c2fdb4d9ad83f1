#pragma once

class QUrl;

// Which addresses count as the back end's own: the login cookie, the form fields of an
// action and the web link bridge are for its origin (scheme, host and port) only.
namespace BackendOrigin {
// Same scheme, host and port (a missing port is the scheme's default). A host that merely
// begins with another ("<host>.other.net") is another host.
bool sameOrigin(const QUrl &a, const QUrl &b);
// Whether the address has the back end's own scheme, host and port.
bool isBackendAddress(const QUrl &url);
} // namespace BackendOrigin
