#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/widgets/ViewController.h"

// The application's window: a phone screen of PhoneScreen's size holding the root screen.
// Presented screens, alerts and hints lie over the root as children of this window.
class PhoneWindow : public QWidget
{
public:
    explicit PhoneWindow(QWidget *parent = nullptr);
    ~PhoneWindow() override;

    // The window hints and viewers go to: the last one created that still exists.
    static PhoneWindow *keyWindow();
    void makeKeyWindow();

    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const { return m_root; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<ViewController> m_root;
};
