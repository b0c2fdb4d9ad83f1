#include "services/ServicesScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVCompanyNewsRootViewController.h"
#include "services/KIVOrgDetailViewController.h"
#include "services/KIVSceneForumViewController.h"
#include "services/KIVSceneViewController.h"
#include "services/KIVTicketDetailViewController.h"
#include "services/KIVTicketsListViewController.h"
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
    ScreenRegistry::add(KIVTicketsListViewController::kScreenName,
                        [](const QVariantMap &) { return new KIVTicketsListViewController; });
    ScreenRegistry::add(KIVTicketDetailViewController::kScreenName, [](const QVariantMap &p) {
        auto *screen = new KIVTicketDetailViewController;
        screen->lId = p.value(QStringLiteral("lId")).toInt();
        screen->actionId = p.value(QStringLiteral("actionId")).toInt();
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
    ScreenRegistry::addAlias(QStringLiteral("orgDetail"), KIVOrgDetailViewController::kScreenName);
}
