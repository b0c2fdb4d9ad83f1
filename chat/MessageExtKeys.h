#pragma once

#include <QString>

// The keys of an IM message's extension dictionary, as every sender and reader uses them.
namespace MessageExtKeys {
// "id|name|avatar" of the sender.
inline QString userInfo() { return QStringLiteral("userInfo"); }
// Present on messages of a robot conversation.
inline QString robotMessage() { return QStringLiteral("im_robot_message"); }
// {"choice": {"title": text, "list": [text...]}} of a robot's menu.
inline QString msgtype() { return QStringLiteral("msgtype"); }
inline QString choice() { return QStringLiteral("choice"); }
inline QString choiceTitle() { return QStringLiteral("title"); }
inline QString choiceList() { return QStringLiteral("list"); }
// Whether a voice message was played on this device (stored locally only).
inline QString isPlayed() { return QStringLiteral("isPlayed"); }
// Invitations on text messages; profile updates on command messages of action "1".
inline QString invitationOrProfiles() { return QStringLiteral("m"); }
} // namespace MessageExtKeys

// The keys the conversation list caches in a group conversation's extension.
namespace ConversationExtKeys {
inline QString groupSubject() { return QStringLiteral("groupSubject"); }
inline QString isPublic() { return QStringLiteral("isPublic"); }
} // namespace ConversationExtKeys
