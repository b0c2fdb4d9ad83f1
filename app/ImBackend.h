#pragma once

// Chooses the instant-messaging service from the settings: the embedded one unless
// EXH_IM_SERVER names an XMPP server.
namespace ImBackend {
// Installs the XMPP client's factory when a server is set; false (and a warning) when the
// setting is malformed, in which case the embedded service stays.
bool install();
} // namespace ImBackend
