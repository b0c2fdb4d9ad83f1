/*
 * Gives an otherwise empty page its title and background; a child widget paints its palette colour
 * only with auto-fill on.
 */
#include "services/KIVLessonsRootViewController.h"

#include "exhibitions/ExhibitionStyle.h"

KIVLessonsRootViewController::KIVLessonsRootViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVLessonsRootViewController::viewDidLoad()
{
    setTitle(QStringLiteral("名人讲堂"));
    setAutoFillBackground(true);
    setPalette(QPalette(ExhibitionStyle::kPageBackground));
}
