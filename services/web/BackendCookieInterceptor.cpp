#include "services/web/BackendCookieInterceptor.h"

#include "core/net/BackendOrigin.h"
#include "core/net/WebRequestHeaders.h"

void BackendCookieInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // A request started by another site's page (a form, a picture, a script) goes without
    // it: only the app's own loads and the back end's pages act with the user's login.
    const QUrl initiator = info.initiator();
    if (!initiator.isEmpty() && !BackendOrigin::isBackendAddress(initiator))
        return;
    const QByteArray cookie = WebRequestHeaders::cookieFor(info.requestUrl());
    if (!cookie.isEmpty())
        info.setHttpHeader(QByteArrayLiteral("Cookie"), cookie);
}
