/*
 * Reads and writes a card's nine texts by enum value, so that forms can loop over them instead of
 * naming each member. Both value and setValue go through slot, which turns a Field into the
 * member's address, and filled builds on value.
 */
#include "cards/OwnCardFields.h"

#include "core/model/TableRecords.h"

namespace OwnCardFields {

namespace {
// The card's text of a field (const or not, as the card).
template <class Card>
auto slot(Card &card, Field field) -> decltype(&card.name)
{
    switch (field) {
    case Name:
        return &card.name;
    case Title:
        return &card.title;
    case Org:
        return &card.org;
    case Mobile:
        return &card.mobile;
    case Tel:
        return &card.tel;
    case Email:
        return &card.email;
    case Fax:
        return &card.fax;
    case Web:
        return &card.web;
    case Address:
        return &card.address;
    }
    // Reached only for a number outside the enum, such as Field(9); value then gives an empty
    // string and setValue changes nothing.
    return nullptr;
}
} // namespace

QString label(Field field)
{
    // Looked up by the enum's number, so the order must match Field: Mobile is 3 and finds "手机".
    static const QStringList labels{QStringLiteral("姓名"), QStringLiteral("职务"), QStringLiteral("公司"),
                                    QStringLiteral("手机"), QStringLiteral("电话"), QStringLiteral("邮箱"),
                                    QStringLiteral("传真"), QStringLiteral("网址"), QStringLiteral("地址")};
    return labels.value(int(field));
}

QString value(const UserCardDetail &card, Field field)
{
    const QString *text = slot(card, field);
    return text ? *text : QString();
}

void setValue(UserCardDetail &card, Field field, const QString &text)
{
    if (QString *target = slot(card, field))
        *target = text;
}

QList<Field> filled(const UserCardDetail &card)
{
    QList<Field> out;
    // The cast relies on Field running from 0 without gaps, and a field added beyond kCount would
    // not be listed.
    for (int i = 0; i < kCount; ++i)
        if (!value(card, Field(i)).isEmpty())
            out << Field(i);
    return out;
}

} // namespace OwnCardFields
