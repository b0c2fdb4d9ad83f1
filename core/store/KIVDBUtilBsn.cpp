/*
 * Empties ten record tables of one TableStore in turn and folds the ten outcomes into a single
 * result and log line.
 */
#include "core/store/KIVDBUtilBsn.h"

#include "core/model/TableRecords.h"
#include "core/store/StoreLog.h"
#include "core/store/TableStore.h"

KIVDBUtilBsn &KIVDBUtilBsn::sharedDBUtilBsn()
{
    static KIVDBUtilBsn instance(TableStore::shared());
    return instance;
}

// Keeps a reference, not a copy, so the store has to outlive this object.
KIVDBUtilBsn::KIVDBUtilBsn(TableStore &store)
    : m_store(store)
{
}

bool KIVDBUtilBsn::clearDBData()
{
    // Every table is tried even when one fails, so a damaged table leaves no others behind.
    const bool results[] = {
        m_store.clear<ContactsDetail>(),     m_store.clear<UserCardDetail>(),
        m_store.clear<User4List>(),          m_store.clear<FriendDetail>(),
        m_store.clear<CityBean>(),           m_store.clear<ExhibitionTypeBean>(),
        m_store.clear<UserMini4List>(),      m_store.clear<ContactsGroupDetail>(),
        m_store.clear<ContactsPendingBean>(), m_store.clear<ForumTypeDigest>(),
    };
    // The ten calls have run by now, so returning at the first failure skips no table: if the
    // second failed, the eight after it were still tried.
    for (bool ok : results) {
        if (!ok) {
            qCWarning(lcTableStore, "清空表数据失败!");
            return false;
        }
    }
    qCInfo(lcTableStore, "清空表数据成功!");
    return true;
}
