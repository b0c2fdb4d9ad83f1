#include "services/ServicesScreens.h"

#include "platform/widgets/ScreenRegistry.h"

void ServicesScreens::registerScreens()
{
}
