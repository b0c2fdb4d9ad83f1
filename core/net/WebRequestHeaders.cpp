#include "core/net/WebRequestHeaders.h"

#include "core/net/HttpUtil.h"
#include "core/net/SessionKeys.h"
#include "core/util/AppConfig.h"
#include "platform/SecureStore.h"

#include <QUrl>

namespace {
int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}
} // namespace

bool WebRequestHeaders::isBackendAddress(const QUrl &url)
{
    const QUrl base(AppConfig::baseUrl());
    if (!url.isValid() || !base.isValid() || url.host().isEmpty())
        return false;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && effectivePort(url) == effectivePort(base);
}

WebRequestHeaders::Headers WebRequestHeaders::forUrl(const QUrl &url)
{
    Headers headers{{QByteArrayLiteral("Exh-Agent"), HttpUtil::agentHeader(false).toUtf8()}};
    const QString cookie = SecureStore::shared().value(SessionKeys::kCookie);
    if (!cookie.isEmpty() && isBackendAddress(url))
        headers.append({QByteArrayLiteral("Cookie"), cookie.toUtf8()});
    return headers;
}
