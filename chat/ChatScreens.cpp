#include "chat/ChatScreens.h"

#include "platform/widgets/ScreenRegistry.h"

void ChatScreens::registerScreens()
{
}
