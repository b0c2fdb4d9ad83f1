/*
 * Creates flat text buttons for a bar and closes modal screens through their navigation controller
 * where one exists.
 */
#include "forum/ForumBarButton.h"

#include <QPushButton>

#include "platform/widgets/NavigationController.h"
#include "platform/widgets/ViewController.h"

QPushButton *ForumBarButton::make(const QString &title)
{
    // Created without a parent, so it has no owner until it is placed in a widget.
    auto *button = new QPushButton(title);
    button->resize(40, 20);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white; font-size: 15px; }"
                                         "QPushButton:disabled { color: rgba(255,255,255,120); }"));
    return button;
}

void ForumBarButton::dismissModal(ViewController *screen)
{
    // Inside a navigation controller the controller is what was presented, so it has to be
    // dismissed in the screen's place.
    if (NavigationController *nav = screen->navigationController())
        nav->dismissViewController(true);
    else
        screen->dismissViewController(true);
}
