#include "services/ServicesScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVExhibitorDetailViewController.h"
#include "services/KIVSceneViewController.h"

void ServicesScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVSceneViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVSceneViewController;
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        return screen;
    });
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
}
