/*
 * Reads and edits the per-user map of room id to room name in the user defaults. Both operations
 * build the key the same way, so they see the same entry.
 */
#include "imcontacts/MyChatroom.h"

#include <QVariantMap>

#include <algorithm>

#include "platform/UserDefaults.h"

MyChatroom MyChatroom::chatroomWithId(const QString &chatroomId, const QString &chatroomName)
{
    return {chatroomId, chatroomName};
}

QString MyChatroom::defaultsKey(const QString &username)
{
    return QStringLiteral("OnceJoinedChatrooms_%1").arg(username);
}

QList<MyChatroom> MyChatroom::joinedBy(const QString &username)
{
    const QVariantMap joined = UserDefaults::standard().value(defaultsKey(username)).toMap();
    QList<MyChatroom> rooms;
    // The map iterates in id order, and the stable sort keeps that order for equal names: ids "2"
    // and "1" named "Tea" and "tea" come out as "1", "2".
    for (auto it = joined.cbegin(); it != joined.cend(); ++it)
        rooms.append(chatroomWithId(it.key(), it.value().toString()));
    std::stable_sort(rooms.begin(), rooms.end(), [](const MyChatroom &a, const MyChatroom &b) {
        return a.chatroomName.compare(b.chatroomName, Qt::CaseInsensitive) < 0;
    });
    return rooms;
}

void MyChatroom::forget(const QString &username, const QString &chatroomId)
{
    UserDefaults &defaults = UserDefaults::standard();
    QVariantMap joined = defaults.value(defaultsKey(username)).toMap();
    // remove returns the number of entries taken out, so an unknown id ends here without a write.
    if (!joined.remove(chatroomId))
        return;
    defaults.setValue(defaultsKey(username), joined);
    defaults.synchronize();
}
