/*
 * Gives a widget one plain background colour through its palette, which Qt paints only while
 * autoFillBackground is on.
 */
#include "shell/me/MeHud.h"

#include "platform/widgets/NavigationController.h"
#include "platform/widgets/ViewController.h"

namespace MeHud {

void fillBackground(QWidget *view, const QColor &colour)
{
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
}

} // namespace MeHud
