#pragma once

#include <QJsonObject>
#include <QList>

#include <optional>

#include "core/model/TableRecords.h"

class TableStore;

// The rows of the forum home and what it keeps of them locally.
namespace ForumTypeList {
// The id of the built-in row "我关注的"; any type with this id is drawn and opened like it.
inline constexpr int kFollowedId = 1;

ForumTypeDigest followedRow();
bool isFollowedRow(const ForumTypeDigest &type);
// The rows for a reply with code 0: the built-in row, then the types in the reply's order.
QList<ForumTypeDigest> rows(const std::optional<QList<ForumTypeDigest>> &types);
// Merges the types into the local type table: stored ones are updated, new ones inserted,
// others kept; the built-in id is never stored. False when the table could not be written.
bool store(TableStore &store, const QList<ForumTypeDigest> &types);
} // namespace ForumTypeList
