#include "chat/ChatScreens.h"

#include "chat/ChatViewController.h"
#include "chat/RobotChatViewController.h"
#include "chat/RobotListViewController.h"
#include "chat/RobotManager.h"
#include "platform/widgets/ScreenRegistry.h"

// Registers the robot list and robot chats.
void ChatScreens::registerRobotScreens()
{
    // "chatter", "title" ("conversationType" is always a single chat). A chatter that is
    // no registered robot gets the plain chat: nothing is sent to it marked for a robot.
    ScreenRegistry::add(QStringLiteral("RobotChatViewController"), [](const QVariantMap &p) -> ViewController * {
        const QString chatter = p.value(QStringLiteral("chatter")).toString();
        ChatViewController *chat = nullptr;
        if (RobotManager::sharedInstance().isRobotWithUsername(chatter))
            chat = new RobotChatViewController(chatter);
        else
            chat = new ChatViewController(chatter, ImConversationType::Chat);
        chat->setTitle(p.value(QStringLiteral("title")).toString());
        return chat;
    });
    ScreenRegistry::add(QStringLiteral("RobotListViewController"),
                        [](const QVariantMap &) { return new RobotListViewController; });
}
