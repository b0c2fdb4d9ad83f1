/*
 * Checks that a card's text is a phone number, reduces it to its digits and opens it as a call or
 * message address. dialable decides for both kinds, and a refused value travels on as an empty
 * URL.
 */
#include "cards/PhoneLink.h"

#include <QRegularExpression>

#include "platform/ExternalUrl.h"

namespace PhoneLink {

namespace {
QUrl urlFor(const char *scheme, const QString &value)
{
    const QString number = dialable(value);
    // Returning before the scheme is set matters: a URL with only "tel:" would not count as empty
    // in openIfNumber.
    if (number.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QLatin1String(scheme));
    url.setPath(number);
    return url;
}

bool openIfNumber(const QUrl &url)
{
    return !url.isEmpty() && ExternalUrl::open(url);
}
} // namespace

QString dialable(const QString &value)
{
    // The single [0-9] in the middle demands at least one digit, so "+" or "-" alone is refused,
    // as is "123 ext 4".
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9 \\-]*[0-9][0-9 \\-]*$"));
    const QString trimmed = value.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return {};
    QString out;
    for (QChar c : trimmed)
        if (c.isDigit() || c == QLatin1Char('+'))
            out += c;
    return out;
}

QUrl callUrl(const QString &value)
{
    return urlFor("tel", value);
}

QUrl messageUrl(const QString &value)
{
    return urlFor("sms", value);
}

bool call(const QString &value)
{
    return openIfNumber(callUrl(value));
}

bool message(const QString &value)
{
    return openIfNumber(messageUrl(value));
}

} // namespace PhoneLink
