/*
 * Reads and writes card-group membership, which is kept as text in each contact's own row rather
 * than in a table of pairs. Finding a group's members therefore means searching that text, and
 * changing a membership means rewriting it.
 */
#include "cards/CardTables.h"

#include "cards/GroupIds.h"
#include "core/store/TableStore.h"

namespace CardTables {

std::optional<ContactsDetail> contact(TableStore &store, int lId)
{
    const QList<ContactsDetail> rows = store.search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), lId));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<ContactsGroupDetail> groups(TableStore &store)
{
    return store.search<ContactsGroupDetail>();
}

QList<ContactsDetail> members(TableStore &store, int groupId)
{
    // A first cut by text, then the whole-token test: "[3]" is also found inside "[13]".
    const QList<ContactsDetail> candidates = store.search<ContactsDetail>(
        TableCondition::where(QStringLiteral("group_ids"), QStringLiteral("%") + GroupIds::token(groupId) + QStringLiteral("%"),
                              QStringLiteral("LIKE")));
    QList<ContactsDetail> out;
    // Contacts marked deleted are dropped here, while the lookup by id above still returns them.
    for (const ContactsDetail &c : candidates)
        if (c.del != 1 && GroupIds::contains(c.group_ids, groupId))
            out << c;
    return out;
}

bool storeGroupIds(TableStore &store, int lId, const QString &groupIds)
{
    // The row is read first so that an unknown id ends in false without a write.
    std::optional<ContactsDetail> row = contact(store, lId);
    if (!row)
        return false;
    row->group_ids = groupIds;
    // Naming the one column keeps the update from writing the row's other fields back.
    return store.update(recordMeta<ContactsDetail>(), &*row, {QStringLiteral("group_ids")});
}

} // namespace CardTables
