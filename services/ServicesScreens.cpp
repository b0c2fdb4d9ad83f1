#include "services/ServicesScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVSceneViewController.h"

void ServicesScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVSceneViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVSceneViewController;
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        return screen;
    });
}
