/*
 * Answers mini-user lookups from memory, comparing the table's version on each lookup and dropping
 * what it holds when that has moved on.
 */
#include "chat/MiniUserCache.h"

#include "core/store/TableStore.h"

MiniUserCache::MiniUserCache(TableStore &store)
    : m_store(store)
{
}

void MiniUserCache::dropIfChanged()
{
    const quint64 version = m_store.version<UserMini4List>();
    if (m_version == version)
        return;
    m_version = version;
    m_users.reset();
    m_rows.clear();
}

// The reference points into m_users, so a later call that finds a new version invalidates it.
const MiniUsers &MiniUserCache::users()
{
    dropIfChanged();
    if (!m_users)
        m_users = MiniUsers::load(m_store);
    return *m_users;
}

std::optional<UserMini4List> MiniUserCache::row(const QString &chatter)
{
    bool ok = false;
    const int id = chatter.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    dropIfChanged();
    if (m_users)
        return m_users->forChatter(chatter);
    const auto known = m_rows.constFind(id);
    // An id without a row is remembered as nullopt, which spares a repeated search.
    if (known != m_rows.constEnd())
        return *known;
    const QList<UserMini4List> rows = m_store.search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), id));
    // With several rows for one id, the last wins.
    const std::optional<UserMini4List> found = rows.isEmpty() ? std::nullopt : std::optional(rows.last());
    m_rows.insert(id, found);
    return found;
}
