/*
 * Compares URLs by origin, with default ports filled in, and tests an address against the
 * configured base URL.
 */
#include "core/net/BackendOrigin.h"

#include "core/util/AppConfig.h"

#include <QUrl>

namespace {
int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}
} // namespace

bool BackendOrigin::sameOrigin(const QUrl &a, const QUrl &b)
{
    // Without the host test, two addresses that lack a host could match.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty() || b.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool BackendOrigin::isBackendAddress(const QUrl &url)
{
    return sameOrigin(url, QUrl(AppConfig::baseUrl()));
}
