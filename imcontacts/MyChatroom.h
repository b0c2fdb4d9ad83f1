#pragma once

#include <QList>
#include <QString>

// A chat room the user once joined, as the chat screen records it in the user defaults
// under "OnceJoinedChatrooms_<IM user name>" (room id → subject).
struct MyChatroom
{
    QString chatroomId;
    QString chatroomName;

    static MyChatroom chatroomWithId(const QString &chatroomId, const QString &chatroomName);

    static QString defaultsKey(const QString &username);
    // The user's rooms sorted by name without regard to case.
    static QList<MyChatroom> joinedBy(const QString &username);
    // Forgets one room on this phone; the other entries stay.
    static void forget(const QString &username, const QString &chatroomId);
};
