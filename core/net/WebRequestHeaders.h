#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QUrl;

// The header fields of a web page the app requests itself (the in-app browser): the app's
// identification always, the login cookie only for the back end's own pages.
namespace WebRequestHeaders {
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Whether the address has the back end's own scheme, host and port. A host that merely
// begins with the back end's host ("<host>.other.net") is another host.
bool isBackendAddress(const QUrl &url);

// "Exh-Agent" for every address; "Cookie" when the address is the back end's and a login
// cookie is stored.
Headers forUrl(const QUrl &url);
} // namespace WebRequestHeaders
