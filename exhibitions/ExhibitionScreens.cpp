#include "exhibitions/ExhibitionScreens.h"

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "exhibitions/KIVExhibitionTableViewController.h"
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
}
