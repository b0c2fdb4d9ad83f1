#include "chat/ChatScreens.h"

// Registers the location picker and viewer.
void ChatScreens::registerLocationScreens()
{
}
