/*
 * Keeps one time stamp per incremental list in the user defaults. A request sends requestValue,
 * and storeAfterMerge advances the stamp once the reply's rows are in the tables.
 */
#include "core/store/SyncTimeStamps.h"

#include <QJsonValue>

#include "core/model/RecordMapper.h"
#include "platform/UserDefaults.h"

QStringList SyncTimeStamps::allKeys()
{
    return {contactsEx, listContacts, listFriend, listPendingFriend, listExhQueryOption, myInfo};
}

qint64 SyncTimeStamps::value(QLatin1String key)
{
    return UserDefaults::standard().integerForKey(key);
}

QVariant SyncTimeStamps::requestValue(QLatin1String key)
{
    const qint64 ts = value(key);
    // Zero goes out as a number and anything else as text, so a stamp of 1500 is sent as "1500".
    if (ts == 0)
        return 0;
    return QString::number(ts);
}

bool SyncTimeStamps::storeAfterMerge(QLatin1String key, const QJsonObject &reply, bool merged)
{
    const QJsonValue code = reply.value(QLatin1String("code"));
    const QJsonValue ts = reply.value(QLatin1String("ts"));
    // A missing code is refused here, whereas replyCode would read it as 0 and so as success.
    if (!merged || code.isUndefined() || RecordMapper::toLong(code) != 0 || ts.isUndefined() || ts.isNull())
        return false;
    UserDefaults::standard().setValue(key, RecordMapper::toLong(ts));
    return true;
}

void SyncTimeStamps::resetAll()
{
    // The keys are set to 0, not removed; requestValue sends the same for both.
    for (const QString &key : allKeys())
        UserDefaults::standard().setValue(key, 0);
}
