#pragma once

#include <QByteArray>

class QUrl;

// The header fields of the web pages the app requests itself (the in-app browser).
namespace WebRequestHeaders {
// "Exh-Agent", the app's identification, sent with the first request of a page.
QByteArray agent();

// The "Cookie" value for one request: the stored login cookie when the address is the back
// end's, otherwise empty. Asked afresh for every request, redirects included, so a back-end
// page that redirects elsewhere hands the cookie to nobody.
QByteArray cookieFor(const QUrl &url);
} // namespace WebRequestHeaders
