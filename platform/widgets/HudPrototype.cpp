/*
 * Builds a progress hint from a screen's settings, parents it to a widget wider than the screen
 * itself and returns it already showing.
 */
#include "platform/widgets/HudPrototype.h"

#include "platform/widgets/NavigationController.h"
#include "platform/widgets/ViewController.h"

namespace HudPrototype {

ProgressHud *prototypeHUD(ViewController *screen, const HudSettings &settings, const QString &text)
{
    QWidget *host = screen->navigationController() ? static_cast<QWidget *>(screen->navigationController()) : screen->window();
    auto *hud = new ProgressHud(host);
    hud->setStyle(settings.style);
    hud->setUserInteractionEnabled(settings.blocksTouches);
    hud->setZoomAnimation(settings.zoom);
    hud->setDimBackground(settings.dim);
    // An alpha of 102 out of 255 makes the dimming 40 % black; without dim the colour isn't
    // touched.
    if (settings.dim)
        hud->setDimColor(QColor(0, 0, 0, 102));
    hud->setShadow(settings.shadow);
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(true);
    return hud;
}

} // namespace HudPrototype
