#include "chat/ChatScreens.h"

#include "chat/ChatListViewController.h"
#include "platform/widgets/ScreenRegistry.h"

void ChatScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("ChatListViewController"),
                        [](const QVariantMap &) { return new ChatListViewController; });
}
