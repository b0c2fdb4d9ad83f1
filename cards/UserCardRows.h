#pragma once

#include <QList>
#include <QString>

#include "core/model/Records.h"

// The rows of a user's card: its filled fields in the fixed order name, title, org,
// mobile, tel, email, fax, web, address.
struct UserCardRow
{
    QString key;   // "name", "title", ..., "address"
    QString label; // "姓名", "职务", ...
    QString value;
    int index = 0; // the field's place in the fixed order, 0 to 8
};

namespace UserCardRows {

// Every field in the fixed order, filled or not.
QList<UserCardRow> allFields(const UserCardDetail &card);
// The fields whose value is not empty.
QList<UserCardRow> rows(const UserCardDetail &card);

} // namespace UserCardRows
