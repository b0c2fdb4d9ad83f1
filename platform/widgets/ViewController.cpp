/*
 * Runs a screen's life: loading once, appearing and disappearing, presenting another screen over
 * the window, and the timers and hints that belong to it. A change of visibility comes in two
 * halves, beginAppearance() for the "will" hooks and endAppearance() for the "did" hooks, and both
 * pass on to the children on screen. Presenting and dismissing interleave these halves for the two
 * screens around show() or hide(). Links to other screens and to the hint are QPointers, so they
 * turn null when the target is deleted.
 */
#include "platform/widgets/ViewController.h"

#include "platform/widgets/KeyModal.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/TabBarController.h"
#include "platform/widgets/TimerSource.h"

#include <cmath>

ViewController::ViewController(QWidget *parent)
    : QWidget(parent)
{
    // A plain child widget paints no background, so without this fill the screen beneath would
    // show through.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

ViewController::~ViewController()
{
    stopAllScreenTimers();
    // A progress hint shown over another view must not outlive the screen that owns it.
    if (m_hud && m_hud->parentWidget() != this)
        m_hud->hide(false);
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    emit titleChanged(title);
    emit navigationItemUpdated();
}

void ViewController::navigationItemChanged()
{
    emit navigationItemUpdated();
}

void ViewController::setLeftBarButtonItem(BarButtonItem item)
{
    // Replaces the whole list on this side, so earlier items there are lost.
    m_navigationItem.leftItems = {std::move(item)};
    navigationItemChanged();
}

void ViewController::setRightBarButtonItem(BarButtonItem item)
{
    m_navigationItem.rightItems = {std::move(item)};
    navigationItemChanged();
}

TabBarItem *ViewController::tabBarItem()
{
    // Created on first use with the title of that moment; nothing in this method carries a later
    // title over.
    if (!m_tabBarItem) {
        m_tabBarItem = new TabBarItem(this);
        m_tabBarItem->setTitle(m_title);
    }
    return m_tabBarItem;
}

NavigationController *ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller asking this gets the one around
    // it, not itself. The nearest one wins.
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *nav = dynamic_cast<NavigationController *>(p))
            return nav;
    }
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *tabs = dynamic_cast<TabBarController *>(p))
            return tabs;
    }
    return nullptr;
}

void ViewController::setParentViewController(ViewController *parent)
{
    m_parentViewController = parent;
}

void ViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set before the hook runs, so a call back into this method from viewDidLoad() does not load
    // the view twice.
    m_loaded = true;
    viewDidLoad();
}

void ViewController::beginAppearance(bool appearing, bool animated)
{
    if (appearing) {
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else if (m_appeared) {
        // Only a screen that has fully appeared is told it will disappear. The children are asked
        // in either case and decide for themselves.
        viewWillDisappear(animated);
    }
    for (ViewController *child : appearingChildren())
        child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated)
{
    // A repeated call for the state already reached is ignored, so the "did" hooks run once per
    // change.
    if (appearing == m_appeared)
        return;
    m_appeared = appearing;
    for (ViewController *child : appearingChildren())
        child->endAppearance(appearing, animated);
    if (appearing)
        viewDidAppear(animated);
    else
        viewDidDisappear(animated);
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    if (!controller)
        return;
    // The request climbs to the topmost screen: if A shows B and A is asked to present C, B
    // presents it.
    if (m_presented) {
        // Only one screen is presented at a time; present from the top one.
        m_presented->presentViewController(controller, animated, std::move(completion));
        return;
    }
    QWidget *host = window();
    m_presented = controller;
    controller->m_presenting = this;
    // The window becomes the parent and so the owner. QWidget::setParent also hides the widget, so
    // show() is needed further down.
    controller->setParent(host);
    controller->setGeometry(host->rect());
    // It covers the window: the keys are its own until it goes, as an alert's are.
    KeyModal::hold(controller, {});
    controller->loadViewIfNeeded();
    // A presenter that is not on screen itself gets no disappearance hooks. The value is taken
    // once so that both halves agree.
    const bool visible = isAppeared();
    if (visible)
        beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    controller->show();
    controller->raise();
    if (visible)
        endAppearance(false, animated);
    controller->endAppearance(true, animated);
    if (completion)
        completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    ViewController *presented = m_presented;
    ViewController *presenter = this;
    // Without a presented screen the call is about this one. If it was not presented either, only
    // the completion runs.
    if (!presented) {
        if (!m_presenting) {
            if (completion)
                completion();
            return;
        }
        presented = this;
        presenter = m_presenting;
    }
    // Screens stacked higher go first: with A showing B showing C, A's call makes B dismiss C
    // before B itself goes.
    if (presented->m_presented)
        presented->dismissViewController(false);
    presented->beginAppearance(false, animated);
    presenter->beginAppearance(true, animated);
    presented->hide();
    presented->endAppearance(false, animated);
    presenter->endAppearance(true, animated);
    presenter->m_presented = nullptr;
    presented->m_presenting = nullptr;
    // Deleted later, because the call often comes from a handler of the very screen that is going.
    // Callers must not keep the pointer.
    presented->deleteLater();
    if (completion)
        completion();
}

int ViewController::startScreenTimer(int intervalMs, bool repeating, std::function<void()> fn)
{
    const int id = m_nextTimer++;
    auto timer = std::make_unique<ScopedTimer>();
    if (repeating) {
        timer->start(intervalMs, true, std::move(fn));
    } else {
        timer->start(intervalMs, false, [this, id, fn = std::move(fn)] {
            // Erasing the entry destroys the timer and may destroy this lambda with its fn, so the
            // copy on the stack is what runs. Erasing first also means the callback finds its own
            // timer no longer counted.
            auto keep = fn;
            m_timers.erase(id);
            keep();
        });
    }
    m_timers[id] = std::move(timer);
    return id;
}

void ViewController::stopScreenTimer(int id)
{
    m_timers.erase(id);
}

void ViewController::stopAllScreenTimers()
{
    m_timers.clear();
}

int ViewController::activeScreenTimerCount() const
{
    int n = 0;
    for (const auto &[id, timer] : m_timers)
        n += timer->isActive() ? 1 : 0;
    return n;
}

void ViewController::showHudInView(QWidget *view, const QString &hint)
{
    // A second hint replaces the first on screen too, so none is left behind for good.
    if (m_hud)
        m_hud->hide(false);
    auto *hud = new ProgressHud(view ? view : this);
    hud->setLabelText(hint);
    hud->show(true);
    m_hud = hud;
}

void ViewController::hideHud()
{
    if (m_hud)
        m_hud->hide(true);
}

void ViewController::showHint(const QString &hint)
{
    showTextHint(hint, 150);
}

void ViewController::showHint(const QString &hint, double yOffset)
{
    // In effect an exact test for a height of 568. With yOffset 10 the hint gets 210 there and 160
    // elsewhere; the overload without an offset uses 150 at each height.
    const bool fourInch = std::abs(PhoneScreen::height() - 568.0) < 2.220446049250313e-16;
    showTextHint(hint, (fourInch ? 200 : 150) + yOffset);
}

void ViewController::showTextHint(const QString &hint, double yOffset)
{
    QWidget *host = PhoneWindow::keyWindow();
    if (!host)
        host = window();
    // Not stored in m_hud, so hideHud() and a later progress hint leave it alone; the delayed hide
    // below ends it.
    auto *hud = new ProgressHud(host);
    hud->setUserInteractionEnabled(false);
    hud->setMode(ProgressHud::Mode::Text);
    hud->setLabelText(hint);
    hud->setMargin(10);
    hud->setYOffset(yOffset);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(true);
    hud->hide(true, 2000);
}
