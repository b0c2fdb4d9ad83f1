#include "exhibitions/ExhibitionScreens.h"

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "exhibitions/KIVExhibitionTableViewController.h"
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"
#include "exhibitions/KIVFilterExhibitionViewController.h"
#include "exhibitions/KIVSearchedExhibitionViewController.h"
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
    // The quick filter; "onSaved" hears its save (the home refreshes its lists).
    ScreenRegistry::add(KIVFilterAndSearchExhibitionViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVFilterAndSearchExhibitionViewController;
        screen->setOnSaved(ScreenRegistry::callbackIn(p, QStringLiteral("onSaved")));
        return screen;
    });
    // The region (0) or industry (1) picker of the quick filter.
    ScreenRegistry::add(KIVFilterExhibitionViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVFilterExhibitionViewController;
        const int flag = p.value(QStringLiteral("operationFlag")).toInt() == 1 ? 1 : 0;
        screen->setOperationFlag(flag);
        screen->setTitle(flag == 0 ? QStringLiteral("地区") : QStringLiteral("行业"));
        return screen;
    });
    // "q4e": the query as a map of its fields.
    ScreenRegistry::add(KIVSearchedExhibitionViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVSearchedExhibitionViewController;
        screen->setQ4e(KIVSearchedExhibitionViewController::queryFromProperty(p.value(QStringLiteral("q4e"))));
        return screen;
    });
    ScreenRegistry::add(KIVExhibitionTableViewController::kScreenName,
                        [](const QVariantMap &) { return new KIVExhibitionTableViewController; });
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
