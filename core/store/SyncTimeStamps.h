#pragma once

#include <QJsonObject>
#include <QLatin1String>
#include <QStringList>
#include <QVariant>

// The user-defaults time stamps of the incremental lists: each holds the "ts" of the last
// reply that was folded into its tables and goes back as that list's time stamp field.
class SyncTimeStamps
{
public:
    static constexpr QLatin1String contactsEx{"contactsExTimeStamp"};
    static constexpr QLatin1String listContacts{"listContactsTimeStamp"};
    static constexpr QLatin1String listFriend{"listFriendTimeStamp"};
    static constexpr QLatin1String listPendingFriend{"listPendingFriendTimeStamp"};
    static constexpr QLatin1String listExhQueryOption{"listExhQueryOptionTimeStamp"};
    static constexpr QLatin1String myInfo{"myInfoTimeStamp"};

    static QStringList allKeys();

    static qint64 value(QLatin1String key);
    // What the request sends: the number 0 when missing or zero (the whole list), otherwise
    // the time stamp as decimal text.
    static QVariant requestValue(QLatin1String key);
    // Keeps the reply's "ts" only for a code-0 reply whose rows were merged; a failed reply
    // or merge keeps the old stamp so the next request asks for the same changes again.
    static bool storeAfterMerge(QLatin1String key, const QJsonObject &reply, bool merged);
    // Sets all six to 0 (after logout), so the next login downloads everything again.
    static void resetAll();
};
