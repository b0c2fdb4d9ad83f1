/*
 * Opens a chat room by pushing the registered chat screen with the room's id, conversation type
 * and subject; without a source screen or an id it does nothing.
 */
#include "imcontacts/ChatroomChat.h"

#include "im/ImTypes.h"
#include "platform/widgets/ScreenRegistry.h"

void ChatroomChat::open(ViewController *from, const QString &chatroomId, const QString &subject)
{
    if (!from || chatroomId.isEmpty())
        return;
    ScreenRegistry::push(from, QStringLiteral("ChatViewController"),
                         {{QStringLiteral("chatter"), chatroomId},
                          {QStringLiteral("conversationType"), int(ImConversationType::ChatRoom)},
                          {QStringLiteral("title"), subject}});
}
