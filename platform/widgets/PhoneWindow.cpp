/*
 * Fills the window with one root screen and tells it when it appears and disappears, whether the
 * root is swapped or the window is shown or hidden. A root set while the window is hidden gets its
 * appearance calls later, from showEvent().
 */
#include "platform/widgets/PhoneWindow.h"

#include <QResizeEvent>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ViewController.h"

namespace {
// Turns null when that window is destroyed; no earlier window takes over.
QPointer<PhoneWindow> g_key;
}

PhoneWindow::PhoneWindow(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(PhoneScreen::size());
    g_key = this;
}

PhoneWindow::~PhoneWindow() = default;

PhoneWindow *PhoneWindow::keyWindow()
{
    return g_key;
}

void PhoneWindow::makeKeyWindow()
{
    g_key = this;
}

void PhoneWindow::setRootViewController(ViewController *controller)
{
    if (m_root == controller)
        return;
    ViewController *old = m_root;
    if (old && isVisible())
        old->beginAppearance(false);
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        controller->setGeometry(rect());
        controller->loadViewIfNeeded();
        if (isVisible())
            controller->beginAppearance(true);
        controller->show();
        // Keeps the root beneath the overlays that are children of this window.
        controller->lower();
    }
    if (old) {
        if (isVisible())
            old->endAppearance(false);
        // The old root is hidden but stays a child of the window; it is not deleted here.
        old->hide();
    }
    if (controller && isVisible())
        controller->endAppearance(true);
}

void PhoneWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QObject *child : children()) {
        if (auto *vc = qobject_cast<ViewController *>(child))
            vc->setGeometry(rect());
    }
}

void PhoneWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_root && !m_root->isAppeared()) {
        m_root->beginAppearance(true);
        m_root->endAppearance(true);
    }
}

void PhoneWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as on minimising, and leaves the root
    // appeared, so showEvent() sends nothing on the return.
    if (m_root && m_root->isAppeared() && !event->spontaneous()) {
        m_root->beginAppearance(false);
        m_root->endAppearance(false);
    }
}
