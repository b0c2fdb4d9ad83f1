#include "exhibitions/ExhibitionScreens.h"

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "exhibitions/KIVExhibitionLayoutViewController.h"
#include "exhibitions/KIVExhibitionRelationListViewController.h"
#include "exhibitions/KIVExhibitionTypeListViewController.h"
#include "exhibitions/KIVRoadMapViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
int intIn(const QVariantMap &properties, const char *key)
{
    return properties.value(QLatin1String(key)).toInt();
}
} // namespace

void ExhibitionScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVExhibitionFirstViewController"),
                        [](const QVariantMap &) -> ViewController * { return new KIVExhibitionFirstViewController; });
    ScreenRegistry::add(QStringLiteral("KIVExhibitionRelationListViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVExhibitionRelationListViewController;
        screen->setOperationFlag(intIn(p, "operationFlag"));
        screen->setExhibitionId(intIn(p, "exhibitionId"));
        screen->setExhType(intIn(p, "exhType"));
        return screen;
    });
    // The relations hub's "关注的展商" passes operationFlag 5.
    ScreenRegistry::addAlias(QStringLiteral("exhibitionRelationList"), QStringLiteral("KIVExhibitionRelationListViewController"));
    ScreenRegistry::add(QStringLiteral("KIVExhibitionTypeListViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVExhibitionTypeListViewController;
        screen->setExhibitionId(intIn(p, "exhibitionId"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVExhibitionLayoutViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVExhibitionLayoutViewController;
        screen->setExhibitionId(intIn(p, "exhibitionId"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVRoadMapViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVRoadMapViewController;
        screen->setGuideJsonStr(p.value(QStringLiteral("guideJsonStr")).toString());
        return screen;
    });
}
