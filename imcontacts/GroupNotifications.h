#pragma once

#include <QString>

// Notifications between the group screens and the open chat screens.
namespace GroupNotifications {
// Object: the group id; the chat screen of that group empties its conversation.
inline const QString kRemoveAllMessages = QStringLiteral("RemoveAllMessages");
// The chat screens close.
inline const QString kExitGroup = QStringLiteral("ExitGroup");
// The ban list changed; the group detail redraws its members.
inline const QString kGroupBansChanged = QStringLiteral("GroupBansChanged");
} // namespace GroupNotifications
