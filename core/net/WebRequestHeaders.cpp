/*
 * Supplies two header values for web pages: the app's identification, and the stored login cookie,
 * which is read only after the address has passed the back-end test.
 */
#include "core/net/WebRequestHeaders.h"

#include "core/net/BackendOrigin.h"
#include "core/net/HttpUtil.h"
#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"

#include <QUrl>

QByteArray WebRequestHeaders::agent()
{
    return HttpUtil::agentHeader(false).toUtf8();
}

QByteArray WebRequestHeaders::cookieFor(const QUrl &url)
{
    if (!BackendOrigin::isBackendAddress(url))
        return {};
    return SecureStore::shared().value(SessionKeys::kCookie).toUtf8();
}
