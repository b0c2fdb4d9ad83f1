#include "imcontacts/ImContactsScreens.h"

#include "platform/widgets/ScreenRegistry.h"

void ImContactsScreens::registerContactsTabScreens()
{
}
