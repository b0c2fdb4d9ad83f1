/*
 * Turns a card's text into an http or https address, or an empty QUrl when a check fails; open()
 * relies on that empty result and repeats none of the checks.
 */
#include "cards/WebLink.h"

#include <QRegularExpression>

#include "platform/ExternalUrl.h"

namespace WebLink {

QUrl url(const QString &value)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(blank))
        return {};
    const bool hasScheme = trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Another scheme ("file://", "ftp://") is never read as a host name.
    if (!hasScheme && trimmed.contains(QLatin1String("://")))
        return {};
    const QUrl url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

bool open(const QString &value)
{
    const QUrl address = url(value);
    return !address.isEmpty() && ExternalUrl::open(address);
}

} // namespace WebLink
