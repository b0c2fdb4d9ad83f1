#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "chat/ChatListRows.h"

class TableStore;

// The mini-user table held in memory for screens that name many rows: the whole table or the
// rows asked for, read again only after something wrote to the table.
class MiniUserCache
{
public:
    explicit MiniUserCache(TableStore &store);

    // Every row (a list naming all its rows).
    const MiniUsers &users();
    // The row of one chatter (a screen naming a few people), looked up by id once.
    std::optional<UserMini4List> row(const QString &chatter);

private:
    void dropIfChanged();

    TableStore &m_store;
    std::optional<quint64> m_version;
    std::optional<MiniUsers> m_users;
    QHash<int, std::optional<UserMini4List>> m_rows;
};
