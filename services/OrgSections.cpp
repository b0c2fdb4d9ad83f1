#include "services/OrgSections.h"

#include <QTextDocument>

namespace OrgSections {

QList<Row> rows(const QString &types)
{
    QList<Row> out{Row::Header, Row::Phone, Row::Web};
    if (types.contains(QLatin1Char('2')))
        out << Row::Hosted;
    if (types.contains(QLatin1Char('4')))
        out << Row::Attended;
    out << Row::Introduction << Row::Cooperation;
    return out;
}

QUrl phoneUrl(const QString &tel)
{
    QString number;
    for (const QChar c : tel)
        if (c.isDigit() && c.unicode() < 128)
            number += c;
        else if (c == QLatin1Char('+'))
            number += c;
    if (number.isEmpty())
        return {};
    return QUrl(QStringLiteral("tel://") + number);
}

QUrl webUrl(const QString &web)
{
    QString address = web.trimmed();
    for (const QString &scheme : {QStringLiteral("http://"), QStringLiteral("https://")})
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            address = address.mid(scheme.size());
    if (address.isEmpty())
        return {};
    const QUrl url = QUrl::fromUserInput(QStringLiteral("http://") + address);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return {};
    return url;
}

QString plainText(const QString &html)
{
    if (html.isEmpty())
        return {};
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().trimmed();
}

QString cooperationText(const QString &bizInfo)
{
    const QString text = plainText(bizInfo);
    return text.isEmpty() ? QStringLiteral("暂无信息") : text;
}

} // namespace OrgSections
