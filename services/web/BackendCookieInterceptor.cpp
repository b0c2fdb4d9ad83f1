#include "services/web/BackendCookieInterceptor.h"

#include "core/net/BackendOrigin.h"
#include "core/net/WebRequestHeaders.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebCookie, "exh.web.cookie")

void BackendCookieInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Only the page's own address carries the cookie, not its pictures, scripts or frames.
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    const QUrl url = info.requestUrl();
    if (BackendOrigin::isBackendAddress(url)) {
        // A navigation started by another site's page goes without it.
        const QUrl initiator = info.initiator();
        if (!initiator.isEmpty() && !BackendOrigin::isBackendAddress(initiator))
            return;
        const QByteArray cookie = WebRequestHeaders::cookieFor(url);
        if (!cookie.isEmpty())
            info.setHttpHeader(QByteArrayLiteral("Cookie"), cookie);
        return;
    }
    // A fresh request names itself as its first party; a redirect's next leg names where the
    // request began, which may have carried the cookie.
    const QUrl firstParty = info.firstPartyUrl();
    if (BackendOrigin::isBackendAddress(firstParty) && !BackendOrigin::sameOrigin(firstParty, url)) {
        qCInfo(lcWebCookie) << "stopped a back-end page's redirect to another origin; requesting it afresh";
        info.block(true);
        emit redirectedAway(url);
    }
}
