/*
 * Decides which rows an organisation page has and in what order, and turns back-end values into
 * addresses and plain text.
 */
#include "services/OrgSections.h"

#include "platform/widgets/InertHtmlText.h"
#include "services/ContactLinks.h"

namespace OrgSections {

QList<Row> rows(const QString &types)
{
    QList<Row> out{Row::Header, Row::Phone, Row::Web};
    // "4" alone gives Header, Phone, Web, Attended, Introduction, Cooperation; an empty string
    // leaves out both exhibition rows.
    if (types.contains(QLatin1Char('2')))
        out << Row::Hosted;
    if (types.contains(QLatin1Char('4')))
        out << Row::Attended;
    out << Row::Introduction << Row::Cooperation;
    return out;
}

QUrl phoneUrl(const QString &tel)
{
    return ContactLinks::phoneUrl(tel);
}

QUrl webUrl(const QString &web)
{
    return ContactLinks::webUrl(web);
}

QString plainText(const QString &html)
{
    return InertHtmlText::plainText(html);
}

QString cooperationText(const QString &bizInfo)
{
    const QString text = plainText(bizInfo);
    // Tested on the converted text, so markup that holds no text also gets the placeholder.
    return text.isEmpty() ? QStringLiteral("暂无信息") : text;
}

} // namespace OrgSections
