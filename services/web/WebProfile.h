#pragma once

class QWebEngineProfile;

// The one browser profile of the app: in memory only, and no site keeps cookies in it.
// The login cookie goes as a header of a page's requests to the back end (each page's
// BackendCookieInterceptor), never through a cookie jar that would also hand it to other
// ports of the same host.
namespace WebProfile {
QWebEngineProfile *shared();
} // namespace WebProfile
