/*
 * Connects screen names to factories that build the exhibition screens from a map of properties.
 * Each factory creates a new controller, copies the properties it knows into it and returns it, so
 * a screen has its values before whoever asked for it gets the pointer. The factories capture
 * nothing and keep no pointer to what they made, so they depend on no object's lifetime and two
 * requests give two separate screens. Registering the home also tells the list prefetch that the
 * home is present.
 */
#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/HomeListPrefetch.h"

#include "exhibitions/KIVApplicationCreateNewViewController.h"
#include "exhibitions/KIVDifferentRoleRelationExhTableViewController.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "exhibitions/KIVExhibitionTableViewController.h"
#include "exhibitions/KIVFavorExhTableViewController.h"
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"
#include "exhibitions/KIVFilterExhibitionViewController.h"
#include "exhibitions/KIVSearchedExhibitionViewController.h"
#include "exhibitions/KIVExhibitionLayoutViewController.h"
#include "exhibitions/KIVExhibitionRelationListViewController.h"
#include "exhibitions/KIVExhibitionTypeListViewController.h"
#include "exhibitions/KIVRoadMapViewController.h"
#include "exhibitions/KIVExhibitionDetailViewController.h"
#include "exhibitions/KIVFindingExhibitionViewController.h"
#include "exhibitions/KIVFindingViewController.h"
#include "exhibitions/KIVPavilionDetailViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
// A key that is absent, or whose value does not convert to a number, reads as 0. A screen opened
// without its id therefore gets 0 and no error is raised here. Keys are taken as Latin-1 and must
// match the caller's spelling exactly, including case.
int intIn(const QVariantMap &properties, const char *key)
{
    return properties.value(QLatin1String(key)).toInt();
}
} // namespace

// The names and property keys below are the contract with the code that opens screens. They are
// plain strings, so renaming one here without its callers still compiles; a renamed key simply
// reads as absent.
void ExhibitionScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVExhibitionFirstViewController"),
                        [](const QVariantMap &) -> ViewController * { return new KIVExhibitionFirstViewController; });
    // With the real home registered, the launch asks for its lists' first pages at once.
    HomeListPrefetch::setHomeRegistered(true);
    // The quick filter; "onSaved" hears its save (the home refreshes its lists).
    ScreenRegistry::add(KIVFilterAndSearchExhibitionViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVFilterAndSearchExhibitionViewController;
        // The callback travels inside the property map and is handed over before the screen is
        // returned, so it is in place before the user can save.
        screen->setOnSaved(ScreenRegistry::callbackIn(p, QStringLiteral("onSaved")));
        return screen;
    });
    // The region (0) or industry (1) picker of the quick filter.
    ScreenRegistry::add(KIVFilterExhibitionViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVFilterExhibitionViewController;
        // Any value but 1 becomes 0: a missing flag, a 2 or a text all open the region picker.
        // That leaves just two cases for the title below, which always agrees with the flag.
        const int flag = p.value(QStringLiteral("operationFlag")).toInt() == 1 ? 1 : 0;
        screen->setOperationFlag(flag);
        screen->setTitle(flag == 0 ? QStringLiteral("地区") : QStringLiteral("行业"));
        return screen;
    });
    // "q4e": the query as a map of its fields.
    ScreenRegistry::add(KIVSearchedExhibitionViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVSearchedExhibitionViewController;
        // The controller's own static function converts the map into a query, so the field names
        // of that map are dealt with there and not in this registration.
        screen->setQ4e(KIVSearchedExhibitionViewController::queryFromProperty(p.value(QStringLiteral("q4e"))));
        return screen;
    });
    ScreenRegistry::add(KIVExhibitionTableViewController::kScreenName,
                        [](const QVariantMap &) { return new KIVExhibitionTableViewController; });
    ScreenRegistry::add(QStringLiteral("KIVExhibitionRelationListViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVExhibitionRelationListViewController;
        // The flag is passed on as it comes, unlike the filter picker's, which is narrowed to 0 or
        // 1. All three values fall back to 0 when absent.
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
        // The guide is handed over as text and is not parsed here. A missing property gives the
        // screen an empty string.
        screen->setGuideJsonStr(p.value(QStringLiteral("guideJsonStr")).toString());
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVApplicationCreateNewViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVApplicationCreateNewViewController;
        // Both reads behave like intIn: a missing property arrives as 0.
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        screen->setOperationFlag(p.value(QStringLiteral("operationFlag")).toInt());
        return screen;
    });
    // "关注的展会" of the relations hub.
    ScreenRegistry::add(KIVFavorExhTableViewController::kScreenName,
                        [](const QVariantMap &) { return new KIVFavorExhTableViewController; });
    // The alias names its target by the same constant as the registration just above, so the two
    // cannot drift apart if the constant changes.
    ScreenRegistry::addAlias(QStringLiteral("favorExhibitions"), KIVFavorExhTableViewController::kScreenName);
    // An organisation's attended (operationFlag 4) or hosted (2) exhibitions.
    ScreenRegistry::add(KIVDifferentRoleRelationExhTableViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVDifferentRoleRelationExhTableViewController;
        // This screen takes its values as public members and not through setters, so assigning
        // them triggers no code of the screen. Anything that depends on them has to run after the
        // factory returns.
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        screen->enterpiseId = p.value(QStringLiteral("enterpiseId")).toInt();
        return screen;
    });
    // The exhibition ("招商") and pavilion pages and the two finding pages.
    ScreenRegistry::add(QStringLiteral("KIVExhibitionDetailViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVExhibitionDetailViewController;
        screen->setExhibitionId(intIn(p, "exhibitionId"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVPavilionDetailViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVPavilionDetailViewController;
        // This page is keyed by a pavilion id, not an exhibition id; an "exhibitionId" passed by
        // mistake is ignored and the screen gets 0.
        screen->setPavilionId(intIn(p, "pavilionId"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVFindingExhibitionViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVFindingExhibitionViewController;
        // The page needs both values: the flag goes through unchecked beside the exhibition's id.
        screen->setOperationFlag(intIn(p, "operationFlag"));
        screen->setExhibitionId(intIn(p, "exhibitionId"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVFindingViewController"),
                        [](const QVariantMap &) { return new KIVFindingViewController; });
}
