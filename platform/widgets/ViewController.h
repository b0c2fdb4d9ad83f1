#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "platform/widgets/BarItems.h"
#include "platform/widgets/ProgressHud.h"

class NavigationController;
class TabBarController;
class ScopedTimer;

// A screen: its own view (this widget) with the appearance lifecycle containers drive.
// Configure it through plain properties, then push or present it; viewDidLoad runs once,
// before it first appears.
class ViewController : public QWidget
{
    Q_OBJECT
public:
    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    NavigationItem &navigationItem() { return m_navigationItem; }
    // Call after changing navigationItem() so a shown bar follows.
    void navigationItemChanged();
    void setLeftBarButtonItem(BarButtonItem item);
    void setRightBarButtonItem(BarButtonItem item);
    TabBarItem *tabBarItem();

    // Containers and presentation.
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;
    ViewController *parentViewController() const { return m_parentViewController; }
    void setParentViewController(ViewController *parent);
    void presentViewController(ViewController *controller, bool animated = true, std::function<void()> completion = {});
    // Dismisses what this screen presented, or this screen when it was presented itself.
    void dismissViewController(bool animated = true, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }

    // Lifecycle. Containers call the begin/end pairs; screens override the hooks.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_loaded; }
    bool isAppeared() const { return m_appeared; }
    void beginAppearance(bool appearing, bool animated = false);
    void endAppearance(bool appearing, bool animated = false);

    // Timers that belong to this screen: all stop when it goes away.
    int startScreenTimer(int intervalMs, bool repeating, std::function<void()> fn);
    void stopScreenTimer(int id);
    void stopAllScreenTimers();
    int activeScreenTimerCount() const;

    // Progress hint over a view and the two-second text hint on the window.
    void showHudInView(QWidget *view, const QString &hint);
    void hideHud();
    ProgressHud *HUD() const { return m_hud; }
    void showHint(const QString &hint);
    void showHint(const QString &hint, double yOffset);

signals:
    void titleChanged(const QString &title);
    void navigationItemUpdated();

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Containers forward appearance to the children on screen.
    virtual QList<ViewController *> appearingChildren() const { return {}; }

private:
    void showTextHint(const QString &hint, double yOffset);

    QString m_title;
    NavigationItem m_navigationItem;
    TabBarItem *m_tabBarItem = nullptr;
    QPointer<ViewController> m_parentViewController;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<ProgressHud> m_hud;
    bool m_loaded = false;
    bool m_appeared = false;
    std::map<int, std::unique_ptr<ScopedTimer>> m_timers;
    int m_nextTimer = 1;

    friend class NavigationController;
    friend class TabBarController;
};
