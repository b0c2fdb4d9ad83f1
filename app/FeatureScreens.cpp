#include "app/FeatureScreens.h"

#include "cards/CardsScreens.h"
#include "chat/ChatScreens.h"
#include "exhibitions/ExhibitionScreens.h"
#include "forum/ForumScreens.h"
#include "imcontacts/ImContactsScreens.h"
#include "services/ServicesScreens.h"

void FeatureScreens::registerAll()
{
    ExhibitionScreens::registerScreens();
    ServicesScreens::registerScreens();
    CardsScreens::registerScreens();
    ForumScreens::registerScreens();
    ChatScreens::registerScreens();
    ImContactsScreens::registerScreens();
}
