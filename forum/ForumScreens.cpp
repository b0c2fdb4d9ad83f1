#include "forum/ForumScreens.h"

#include "platform/widgets/ScreenRegistry.h"

void ForumScreens::registerScreens()
{
}
