/*
 * Flattens a contact into what its card screen displays. The user's card, if there is one, is the
 * sole source; otherwise the paper card is, and the two are never mixed. Each source fills six
 * optional lists, and those with at least one value become sections in a fixed order. Row count
 * and header text are then worked out from the result.
 */
#include "cards/ContactCard.h"

#include "cards/PersonText.h"

#include <QJsonArray>

#include <optional>

namespace {

// An absent list and an empty one both come back empty, so neither yields a section.
QStringList texts(const std::optional<QJsonArray> &list)
{
    QStringList out;
    if (list)
        for (const QJsonValue &v : *list)
            out << v.toString();
    return out;
}

// A field of a user's card gives a section when it is there, even holding the empty text.
std::optional<QStringList> present(const QString &value)
{
    // Null means the field is absent. An empty but non-null text becomes a list of one empty
    // string, which still counts as a value and gives a row.
    if (value.isNull())
        return std::nullopt;
    return QStringList{value};
}

} // namespace

ContactCard ContactCard::from(const ContactsDetail &contact)
{
    ContactCard card;
    // The positions match the kinds array further down: 0 is the company, 5 the web address. Both
    // branches and that array must keep the same order.
    std::optional<QStringList> lists[6];
    if (contact.usercard) {
        const UserCardDetail &u = *contact.usercard;
        card.name = u.name;
        card.title = u.title;
        card.address = u.address;
        card.picture = u.avatar;
        lists[0] = present(u.org);
        lists[1] = present(u.mobile);
        lists[2] = present(u.tel);
        lists[3] = present(u.fax);
        lists[4] = present(u.email);
        lists[5] = present(u.web);
    } else if (contact.card) {
        // The photo is taken before the profile is looked at, so a paper card without recognised
        // fields still shows its picture.
        card.picture = contact.card->pic;
        if (const std::optional<ContactsProfile> &p = contact.card->profile) {
            card.name = p->name;
            card.title = p->title;
            card.address = p->address;
            lists[0] = texts(p->org);
            lists[1] = texts(p->tel_cell);
            lists[2] = texts(p->tel_work);
            lists[3] = texts(p->tel_fax);
            lists[4] = present(p->email);
            lists[5] = texts(p->url_work);
        }
    }
    if (card.name.isEmpty())
        card.name = QStringLiteral("未填写姓名");
    const Kind kinds[] = {Kind::Org, Kind::Mobile, Kind::Phone, Kind::Fax, Kind::Email, Kind::Web};
    for (int i = 0; i < 6; ++i)
        if (lists[i] && !lists[i]->isEmpty())
            card.sections << Section{kinds[i], *lists[i]};
    return card;
}

QString ContactCard::label(Kind kind)
{
    switch (kind) {
    case Kind::Org:
        return QStringLiteral("公  司:  ");
    case Kind::Mobile:
        return QStringLiteral("手  机:  ");
    case Kind::Phone:
        return QStringLiteral("电  话:  ");
    case Kind::Fax:
        return QStringLiteral("传  真:  ");
    case Kind::Email:
        return QStringLiteral("邮  箱:  ");
    case Kind::Web:
        return QStringLiteral("网  址:  ");
    }
    return {};
}

int ContactCard::rowCount() const
{
    // Starts at 1 for the header: one company and two mobile numbers make 4 rows.
    int n = 1;
    for (const Section &s : sections)
        n += int(s.values.size());
    return n;
}

QString ContactCard::headerText() const
{
    return personNameLine(name, title);
}
