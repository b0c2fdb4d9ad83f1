#pragma once

#include <QList>
#include <QPointer>

#include "platform/widgets/ViewController.h"

class QToolButton;

// Tabs of screens with a 49-point bar at the bottom. The bar's own buttons follow each
// screen's tabBarItem(); an app may hide them and lay a bar of its own over tabBar().
class TabBarController : public ViewController
{
public:
    explicit TabBarController(QWidget *parent = nullptr);

    void setViewControllers(const QList<ViewController *> &controllers);
    void addChildViewController(ViewController *controller);
    QList<ViewController *> viewControllers() const;
    ViewController *selectedViewController() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    QWidget *tabBar() const { return m_bar; }
    void setTabButtonsHidden(bool hidden);
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return m_barHidden; }
    QList<QToolButton *> tabButtons() const { return m_buttons; }
    QRect contentRect() const;

    std::function<void(int index)> onSelectionChanged;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QList<ViewController *> appearingChildren() const override;

private:
    void rebuildButtons();
    void refreshButtons();
    void layoutChildren();

    QList<QPointer<ViewController>> m_controllers;
    QWidget *m_bar = nullptr;
    QList<QToolButton *> m_buttons;
    int m_selected = -1;
    bool m_buttonsHidden = false;
    bool m_barHidden = false;
};
