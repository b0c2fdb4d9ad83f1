/*
 * Registers factories that build the chat screens by name from a parameter map, calls the
 * registration of the other chat screens, and connects the read manager with audio playback.
 */
#include "chat/ChatScreens.h"

#include "chat/ChatListViewController.h"
#include "chat/ChatViewController.h"
#include "chat/MessageReadManager.h"
#include "chat/voice/IMCDDeviceManager.h"
#include "platform/widgets/ScreenRegistry.h"

void ChatScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("ChatListViewController"),
                        [](const QVariantMap &) { return new ChatListViewController; });
    // "chatter", "conversationType" (0 single, 1 group, 2 chat room), "title", "operationFlag".
    ScreenRegistry::add(QStringLiteral("ChatViewController"), [](const QVariantMap &p) {
        const int type = p.value(QStringLiteral("conversationType")).toInt();
        // Only 1 and 2 are cast; a missing key reads as 0 and, like any other number, opens a
        // single chat.
        const auto conversationType = (type == 1 || type == 2) ? ImConversationType(type) : ImConversationType::Chat;
        auto *chat = new ChatViewController(p.value(QStringLiteral("chatter")).toString(), conversationType);
        chat->setTitle(p.value(QStringLiteral("title")).toString());
        chat->setOperationFlag(p.value(QStringLiteral("operationFlag")).toInt());
        return chat;
    });
    registerLocationScreens();
    registerCallScreens();
    registerRobotScreens();
    // The device manager is looked up when the callback runs, not at registration.
    MessageReadManager::defaultManager().setStopPlaying([] { IMCDDeviceManager::sharedInstance().stopPlaying(); });
}
