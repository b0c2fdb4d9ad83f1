#include "chat/ChatScreens.h"

// Registers the robot list and robot chats.
void ChatScreens::registerRobotScreens()
{
}
