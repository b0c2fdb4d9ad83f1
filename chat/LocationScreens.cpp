#include "chat/ChatScreens.h"

#include "chat/LocationViewController.h"
#include "platform/widgets/ScreenRegistry.h"

// Registers the location picker and viewer.
void ChatScreens::registerLocationScreens()
{
    ScreenRegistry::add(QStringLiteral("LocationViewController"), &LocationViewController::fromProperties);
}
