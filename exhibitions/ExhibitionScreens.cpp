#include "exhibitions/ExhibitionScreens.h"

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "platform/widgets/ScreenRegistry.h"

void ExhibitionScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVExhibitionFirstViewController"),
                        [](const QVariantMap &) -> ViewController * { return new KIVExhibitionFirstViewController; });
}
