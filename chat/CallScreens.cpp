#include "chat/ChatScreens.h"

// Registers the voice and video call screen.
void ChatScreens::registerCallScreens()
{
}
