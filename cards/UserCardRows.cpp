/*
 * Lists a card's fields as rows in a fixed order; rows is allFields without the empty ones.
 */
#include "cards/UserCardRows.h"

namespace UserCardRows {

QList<UserCardRow> allFields(const UserCardDetail &card)
{
    const struct
    {
        const char *key;
        const char *label;
        QString value;
    } fields[] = {
        {"name", "姓名", card.name},     {"title", "职务", card.title}, {"org", "公司", card.org},
        {"mobile", "手机", card.mobile}, {"tel", "电话", card.tel},     {"email", "邮箱", card.email},
        {"fax", "传真", card.fax},       {"web", "网址", card.web},     {"address", "地址", card.address},
    };
    QList<UserCardRow> out;
    // Counted over all nine fields, so rows keep their number after filtering: with only name and
    // mobile filled, they carry 0 and 3.
    int index = 0;
    // The labels are Chinese and need fromUtf8; the keys are plain ASCII.
    for (const auto &f : fields)
        out << UserCardRow{QLatin1String(f.key), QString::fromUtf8(f.label), f.value, index++};
    return out;
}

QList<UserCardRow> rows(const UserCardDetail &card)
{
    QList<UserCardRow> out;
    for (const UserCardRow &row : allFields(card))
        if (!row.value.isEmpty())
            out << row;
    return out;
}

} // namespace UserCardRows
