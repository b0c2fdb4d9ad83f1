#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/model/Records.h"

class TableStore;

// The card-group readings and writings of the card screens on the local tables. Every
// reading returns all rows (no cap of 100).
namespace CardTables {

// The stored contact with the id, if any.
std::optional<ContactsDetail> contact(TableStore &store, int lId);
// Every stored card group, in table order.
QList<ContactsGroupDetail> groups(TableStore &store);
// The contacts whose group text holds the group's whole token.
QList<ContactsDetail> members(TableStore &store, int groupId);
// Writes the contact's group text into its stored row (nothing else of the row); false
// when the contact is not stored or the write failed.
bool storeGroupIds(TableStore &store, int lId, const QString &groupIds);

} // namespace CardTables
