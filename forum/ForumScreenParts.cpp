/*
 * Sets up parts that forum screens share: a search bar whose cancel button follows editing, a
 * table header around it and a bar button that opens the composer. The callbacks hold QPointer
 * guards, so one that fires after its widget is gone does nothing.
 */
#include "forum/ForumScreenParts.h"

#include <QLineEdit>
#include <QPointer>

#include "forum/ForumStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/IMSearchBar.h"

void ForumScreenParts::setUpSearchBar(IMSearchBar *bar)
{
    bar->setPlaceholder(QStringLiteral("搜索"));
    bar->setShowsCancelButton(false);
    QPointer<IMSearchBar> guard(bar);
    // This and the cancel handler below occupy the bar's callbacks; a screen that assigns either
    // one afterwards replaces the behaviour set here.
    bar->onBeginEditing = [guard] {
        if (guard)
            guard->setShowsCancelButton(true);
    };
    bar->onCancelButtonClicked = [guard] {
        if (!guard)
            return;
        guard->setShowsCancelButton(false);
        guard->setText(QString());
        guard->textField()->clearFocus();
    };
}

IMSearchBar *ForumScreenParts::searchHeader(TableView *table)
{
    const int W = PhoneScreen::width();
    auto *header = new QWidget;
    header->resize(W, 44);
    ForumStyle::setBackground(header, QColor::fromRgbF(0.78, 0.78, 0.8));
    // A child of the header and deleted with it; the returned pointer is for the caller's further
    // setup.
    auto *bar = new IMSearchBar(header);
    bar->setGeometry(0, 0, W, 44);
    setUpSearchBar(bar);
    table->setTableHeaderView(header);
    return bar;
}

void ForumScreenParts::addComposeButton(ViewController *screen)
{
    QPointer<ViewController> guard(screen);
    BarButtonItem compose;
    compose.image = ForumStyle::image(QStringLiteral("icon_forum_create"));
    compose.action = [guard] {
        if (guard)
            presentComposer(guard);
    };
    screen->setRightBarButtonItem(compose);
}

void ForumScreenParts::presentComposer(ViewController *from)
{
    // The name must already be registered, which ForumScreens::registerScreens() does; the factory
    // there hands operationFlag to the composer.
    ViewController *composer = ScreenRegistry::make(QStringLiteral("KIVCreateMyBBSViewController"),
                                                    {{QStringLiteral("operationFlag"), 0}});
    from->presentViewController(new NavigationController(composer), true, [] {});
}
