#include "cards/PhoneLink.h"

#include <QRegularExpression>

#include "platform/SystemUrl.h"

namespace PhoneLink {

namespace {
QString addressFor(const char *scheme, const QString &value)
{
    const QString number = dialable(value);
    return number.isEmpty() ? QString() : QLatin1String(scheme) + QStringLiteral("://") + number;
}

bool openIfNumber(const QString &address)
{
    if (address.isEmpty())
        return false;
    SystemUrl::open(address);
    return true;
}
} // namespace

QString dialable(const QString &value)
{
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

QString callAddress(const QString &value)
{
    return addressFor("tel", value);
}

QString messageAddress(const QString &value)
{
    return addressFor("sms", value);
}

bool call(const QString &value)
{
    return openIfNumber(callAddress(value));
}

bool message(const QString &value)
{
    return openIfNumber(messageAddress(value));
}

} // namespace PhoneLink
