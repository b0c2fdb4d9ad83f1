/*
 * Fills the screen registry with makers for the service screens, keyed by name, so that a screen
 * can be opened without including its class. A maker runs when its screen is asked for: it creates
 * the controller, copies the properties it knows out of the caller's map and returns the screen.
 * The web pages are registered the same way, but their makers load a plug-in first. A key the
 * caller leaves out raises no error: it reads as 0 or as an empty string.
 */
#include "services/ServicesScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVCompanyNewsRootViewController.h"
#include "services/KIVEeUserListViewController.h"
#include "services/KIVLessonsRootViewController.h"
#include "services/KIVNoticeRootViewController.h"
#include "services/KIVNoticeViewController.h"
#include "services/KIVExhibitorDetailViewController.h"
#include "services/KIVOrgDetailViewController.h"
#include "services/KIVProductDetailWithoutActionViewController.h"
#include "services/KIVSceneForumViewController.h"
#include "services/KIVSceneViewController.h"
#include "services/KIVTicketDetailViewController.h"
#include "services/KIVTicketsListViewController.h"
#include "services/WebPlugin.h"

// Has to run before one of these screens is pushed by name. No controller is created here, only
// the makers are stored.
void ServicesScreens::registerScreens()
{
    // The web pages come from the in-app browser's plug-in, loaded when one is first asked for.
    WebPlugin::registerLazyScreens();
    // The id is set before the screen is returned, so whoever asked for it gets it already tied to
    // its exhibition.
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
    // This list takes no properties: whatever map the caller passes is ignored.
    ScreenRegistry::add(KIVTicketsListViewController::kScreenName,
                        [](const QVariantMap &) { return new KIVTicketsListViewController; });
    // These keys are the ones TicketRows::detailProperties() writes, so a rename has to be made in
    // both places. That function gives no "tipTitle", which stays empty for a ticket opened with
    // its map alone.
    ScreenRegistry::add(KIVTicketDetailViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVTicketDetailViewController;
        screen->lId = p.value(QStringLiteral("lId")).toInt();
        screen->actionId = p.value(QStringLiteral("actionId")).toInt();
        // detailProperties() sends 2 for the expired tab and 1 for others, so a 0 here did not
        // come from it.
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        screen->myTitle = p.value(QStringLiteral("myTitle")).toString();
        screen->dateTitle = p.value(QStringLiteral("dateTitle")).toString();
        screen->exhibitionId = p.value(QStringLiteral("exhibitionId")).toInt();
        screen->tipTitle = p.value(QStringLiteral("tipTitle")).toString();
        return screen;
    });
    ScreenRegistry::add(KIVOrgDetailViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVOrgDetailViewController;
        screen->org_id = p.value(QStringLiteral("org_id")).toInt();
        return screen;
    });
    // The short name leads to the maker above, so a change to the properties it reads holds for
    // both names.
    ScreenRegistry::addAlias(QStringLiteral("orgDetail"), KIVOrgDetailViewController::kScreenName);
    ScreenRegistry::add(QStringLiteral("KIVExhibitorDetailViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVExhibitorDetailViewController;
        screen->ee_id = p.value(QStringLiteral("ee_id")).toInt();
        screen->enterprise_id = p.value(QStringLiteral("enterprise_id")).toInt();
        screen->from_user_id = p.value(QStringLiteral("from_user_id")).toInt();
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        screen->opt = p.value(QStringLiteral("opt")).toInt();
        screen->booth_no = p.value(QStringLiteral("booth_no")).toString();
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVProductDetailWithoutActionViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVProductDetailWithoutActionViewController;
        // toInt() also gives 0 for text that is no number, so an unreadable product id looks the
        // same as a missing one.
        screen->productId = p.value(QStringLiteral("productId")).toInt();
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVEeUserListViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVEeUserListViewController;
        // Map keys are case-sensitive: this screen reads "ee_Id", while the exhibitor detail reads
        // "ee_id". A caller that mixes them up gets 0.
        screen->ee_Id = p.value(QStringLiteral("ee_Id")).toInt();
        screen->from_user_id = p.value(QStringLiteral("from_user_id")).toInt();
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        return screen;
    });
    // Notices, a news item as HTML and the lectures page (the service page's "lessonsRoot").
    ScreenRegistry::add(QStringLiteral("KIVNoticeRootViewController"),
                        [](const QVariantMap &) { return new KIVNoticeRootViewController; });
    ScreenRegistry::add(QStringLiteral("KIVNoticeViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVNoticeViewController;
        screen->setOperationFlag(p.value(QStringLiteral("operationFlag")).toInt());
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVLessonsRootViewController"),
                        [](const QVariantMap &) { return new KIVLessonsRootViewController; });
    // The alias carries only a name, so its target must be spelt exactly as the maker above is
    // registered.
    ScreenRegistry::addAlias(QStringLiteral("lessonsRoot"), QStringLiteral("KIVLessonsRootViewController"));
}
