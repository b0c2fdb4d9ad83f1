/*
 * Fetches one user row by its id through a statement with a bound value and turns an empty result
 * into nullopt.
 */
#include "core/store/KIVUserInfoUtilBsn.h"

#include "core/store/TableStore.h"

KIVUserInfoUtilBsn &KIVUserInfoUtilBsn::sharedUserInfoUtilBsn()
{
    static KIVUserInfoUtilBsn instance(TableStore::shared());
    return instance;
}

KIVUserInfoUtilBsn::KIVUserInfoUtilBsn(TableStore &store)
    : m_store(store)
{
}

// The store puts the quoted table name in place of "@t" and binds userId to the single question
// mark.
std::optional<User4List> KIVUserInfoUtilBsn::getUserInfoFromLocalDataBaseById(int userId)
{
    // The key finds the one match without reading the whole table.
    const QList<User4List> rows =
        m_store.searchWithStatement<User4List>(QStringLiteral("select * from @t where lId = ?"), {userId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}
