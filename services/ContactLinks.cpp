/*
 * Reduces free text from a record to an address the system can open, or to an empty QUrl when the
 * text fails the checks. Phone and message numbers share one filter; web text is split into scheme
 * and rest, checked, then rebuilt.
 */
#include "services/ContactLinks.h"

#include <QRegularExpression>

namespace {
QUrl numberUrl(const QString &scheme, const QString &text)
{
    // "+86 10-1234" is collected as "+86101234"; a text of plus signs alone leaves `digit` false
    // and gives the empty QUrl.
    QString number;
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digit = true;
        } else if (c == QLatin1Char('+')) {
            number += c;
        }
    }
    if (!digit)
        return {};
    return QUrl(scheme + QStringLiteral("://") + number);
}
} // namespace

QUrl ContactLinks::phoneUrl(const QString &number)
{
    return numberUrl(QStringLiteral("tel"), number);
}

QUrl ContactLinks::smsUrl(const QString &number)
{
    return numberUrl(QStringLiteral("sms"), number);
}

QUrl ContactLinks::webUrl(const QString &web)
{
    QString address = web.trimmed();
    QString scheme = QStringLiteral("http");
    for (const QString &s : {QStringLiteral("http"), QStringLiteral("https")}) {
        const QString prefix = s + QStringLiteral("://");
        if (address.startsWith(prefix, Qt::CaseInsensitive)) {
            address = address.mid(prefix.size());
            scheme = s;
        }
    }
    // A host name with a dot, or an address; no second scheme, no blanks.
    static const QRegularExpression host(QStringLiteral("^[\\w-]+(\\.[\\w-]+)+(:\\d{1,5})?([/?#]|$)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    if (!host.match(address).hasMatch() || address.contains(QRegularExpression(QStringLiteral("\\s"))))
        return {};
    // fromUserInput interprets its text, so the scheme and host are checked again on the result.
    const QUrl url = QUrl::fromUserInput(scheme + QStringLiteral("://") + address);
    if (!url.isValid() || url.scheme() != scheme || url.host().isEmpty())
        return {};
    return url;
}
