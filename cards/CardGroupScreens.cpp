#include "cards/CardsScreens.h"

#include "platform/widgets/ScreenRegistry.h"

void CardsScreens::registerCardGroupScreens()
{
}
