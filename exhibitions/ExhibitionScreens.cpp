#include "exhibitions/ExhibitionScreens.h"

#include "exhibitions/KIVApplicationCreateNewViewController.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "platform/widgets/ScreenRegistry.h"

void ExhibitionScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVExhibitionFirstViewController"),
                        [](const QVariantMap &) -> ViewController * { return new KIVExhibitionFirstViewController; });
    ScreenRegistry::add(QStringLiteral("KIVApplicationCreateNewViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVApplicationCreateNewViewController;
        screen->setExhibitionId(p.value(QStringLiteral("exhibitionId")).toInt());
        screen->setOperationFlag(p.value(QStringLiteral("operationFlag")).toInt());
        return screen;
    });
}
