/*
 * Hands the screen registry one factory for each screen name, so that an opener needs just the
 * name and a property map, not the screen's class. The factories copy the map's values into the
 * new screen's public fields before returning it.
 */
#include "shell/me/MeScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "shell/me/KIVAVQRCodeScanViewController.h"
#include "shell/me/KIVMyQRCodeViewController.h"

void MeScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVAVQRCodeScanViewController"),
                        [](const QVariantMap &properties) -> ViewController * {
                            // A key absent from the map reads as 0, so a scanner opened without
                            // dActionOpt gets mode 0, the one QrScanRoute takes as "act on the
                            // code's action".
                            auto *scanner = new KIVAVQRCodeScanViewController;
                            scanner->dActionOpt = properties.value(QStringLiteral("dActionOpt")).toInt();
                            scanner->lId = properties.value(QStringLiteral("lId")).toInt();
                            return scanner;
                        });
    ScreenRegistry::add(QStringLiteral("KIVMyQRCodeViewController"), [](const QVariantMap &properties) -> ViewController * {
        auto *screen = new KIVMyQRCodeViewController;
        screen->myTitle = properties.value(QStringLiteral("myTitle")).toString();
        screen->tipTitle = properties.value(QStringLiteral("tipTitle")).toString();
        screen->actionId = properties.value(QStringLiteral("actionId")).toInt();
        screen->userId = properties.value(QStringLiteral("userId")).toInt();
        screen->lId = properties.value(QStringLiteral("lId")).toInt();
        screen->operationFlag = properties.value(QStringLiteral("operationFlag")).toInt();
        return screen;
    });
}
