#pragma once

#include <optional>

#include "core/model/TableRecords.h"

class TableStore;

// Looks up the users the chat screens show, in the local "FriendsUserTable".
class KIVUserInfoUtilBsn
{
public:
    static KIVUserInfoUtilBsn &sharedUserInfoUtilBsn();
    explicit KIVUserInfoUtilBsn(TableStore &store);

    // The stored user with this id, or none.
    std::optional<User4List> getUserInfoFromLocalDataBaseById(int userId);

private:
    TableStore &m_store;
};
