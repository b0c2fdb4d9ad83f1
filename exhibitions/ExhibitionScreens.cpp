#include "exhibitions/ExhibitionScreens.h"

#include "exhibitions/KIVDifferentRoleRelationExhTableViewController.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "exhibitions/KIVExhibitionTableViewController.h"
#include "exhibitions/KIVFavorExhTableViewController.h"
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"
#include "exhibitions/KIVFilterExhibitionViewController.h"
#include "exhibitions/KIVSearchedExhibitionViewController.h"
#include "platform/widgets/ScreenRegistry.h"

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
    // "关注的展会" of the relations hub.
    ScreenRegistry::add(KIVFavorExhTableViewController::kScreenName,
                        [](const QVariantMap &) { return new KIVFavorExhTableViewController; });
    ScreenRegistry::addAlias(QStringLiteral("favorExhibitions"), KIVFavorExhTableViewController::kScreenName);
    // An organisation's attended (operationFlag 4) or hosted (2) exhibitions.
    ScreenRegistry::add(KIVDifferentRoleRelationExhTableViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVDifferentRoleRelationExhTableViewController;
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        screen->enterpiseId = p.value(QStringLiteral("enterpiseId")).toInt();
        return screen;
    });
}
