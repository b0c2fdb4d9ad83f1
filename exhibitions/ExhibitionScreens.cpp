#include "exhibitions/ExhibitionScreens.h"

#include "platform/widgets/ScreenRegistry.h"

void ExhibitionScreens::registerScreens()
{
}
