#pragma once

class QWebEngineProfile;

// The one browser profile of the app: in memory only, and no site keeps cookies in it.
// The login cookie goes as a header of each request to the back end (an interceptor on the
// profile), never through a cookie jar that would also hand it to other ports of the host.
namespace WebProfile {
QWebEngineProfile *shared();
} // namespace WebProfile
