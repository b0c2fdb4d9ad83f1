/*
 * Calls the registration function of each feature area in a fixed sequence. An area left out of
 * registerAll() gets no registration from here, so a new one needs its own line.
 */
#include "app/FeatureScreens.h"

#include "cards/CardsScreens.h"
#include "chat/ChatScreens.h"
#include "exhibitions/ExhibitionScreens.h"
#include "forum/ForumScreens.h"
#include "imcontacts/ImContactsScreens.h"
#include "services/ServicesScreens.h"
#include "shell/ShellScreens.h"

void FeatureScreens::registerAll()
{
    ShellScreens::registerScreens();
    ExhibitionScreens::registerScreens();
    ServicesScreens::registerScreens();
    CardsScreens::registerScreens();
    ForumScreens::registerScreens();
    ChatScreens::registerScreens();
    ImContactsScreens::registerScreens();
}
