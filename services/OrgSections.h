#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The rows of the organisation page and the addresses its phone and web rows hand to the
// system, without widgets.
namespace OrgSections {
enum class Row { Header, Phone, Web, Hosted, Attended, Introduction, Cooperation };

// One row per section: the exhibition rows only for the roles "types" names ("2" hosted,
// "4" attended).
QList<Row> rows(const QString &types);

// "tel://" with the digits and "+" of the number; empty when none is left.
QUrl phoneUrl(const QString &tel);
// "http://" and the address, built by QUrl; empty when it is not a usable web address.
QUrl webUrl(const QString &web);

// The text of an HTML fragment from the back end, as plain text (no pictures or links
// are fetched).
QString plainText(const QString &html);
// The cooperation text: "暂无信息" when there is none.
QString cooperationText(const QString &bizInfo);
} // namespace OrgSections
