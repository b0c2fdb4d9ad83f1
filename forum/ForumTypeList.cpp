/*
 * Builds the rows to show and the list to store from the same types, but only store() drops those
 * carrying kFollowedId.
 */
#include "forum/ForumTypeList.h"

#include "core/store/TableStore.h"

ForumTypeDigest ForumTypeList::followedRow()
{
    ForumTypeDigest row;
    row.lId = kFollowedId;
    row.name = QStringLiteral("我关注的");
    return row;
}

bool ForumTypeList::isFollowedRow(const ForumTypeDigest &type)
{
    return type.lId == kFollowedId;
}

QList<ForumTypeDigest> ForumTypeList::rows(const std::optional<QList<ForumTypeDigest>> &types)
{
    QList<ForumTypeDigest> out{followedRow()};
    if (types)
        out += *types;
    return out;
}

bool ForumTypeList::store(TableStore &store, const QList<ForumTypeDigest> &types)
{
    QList<ForumTypeDigest> kept;
    for (const ForumTypeDigest &type : types)
        if (!isFollowedRow(type))
            kept << type;
    // Nothing left to merge counts as success, so a list holding just the built-in id returns true
    // without a write.
    if (kept.isEmpty())
        return true;
    return store.merge(kept);
}
