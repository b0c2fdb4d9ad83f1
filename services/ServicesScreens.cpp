#include "services/ServicesScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVCompanyNewsRootViewController.h"
#include "services/KIVSceneForumViewController.h"
#include "services/KIVSceneViewController.h"
#include "services/web/WebScreens.h"

void ServicesScreens::registerScreens()
{
    WebScreens::registerScreens();
    ScreenRegistry::add(QStringLiteral("KIVSceneViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVSceneViewController;
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVSceneForumViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVSceneForumViewController;
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVCompanyNewsRootViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVCompanyNewsRootViewController;
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        return screen;
    });
}
