/*
 * Shows one of several child screens at a time above a bar along the bottom edge. Adding the first
 * child or pressing a button leads to setSelectedIndex, which swaps the visible child and, while
 * this controller is itself on screen, sends the appearance calls around the swap. Buttons and
 * children are matched by position, so the buttons are rebuilt when a child is added and merely
 * refreshed when an item or the selection changes.
 */
#include "platform/widgets/TabBarController.h"

#include <QPainter>
#include <QToolButton>

#include "platform/widgets/PhoneScreen.h"

namespace {
class TabBarBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(248, 248, 248));
        p.setPen(QColor(0, 0, 0, 60));
        p.drawLine(0, 0, width(), 0);
    }
};
} // namespace

TabBarController::TabBarController(QWidget *parent)
    : ViewController(parent)
{
    m_bar = new TabBarBackground(this);
}

QRect TabBarController::contentRect() const
{
    const int bottom = m_barHidden ? 0 : PhoneScreen::kTabBarHeight;
    // With a bar of 49, a height of 480 leaves 431 for the child; qMax keeps a window lower than
    // the bar from giving a negative height.
    return QRect(0, 0, width(), qMax(0, height() - bottom));
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    for (const auto &old : m_controllers) {
        if (old && !controllers.contains(old)) {
            if (isAppeared() && old == selectedViewController()) {
                old->beginAppearance(false);
                old->endAppearance(false);
            }
            old->hide();
            old->setParentViewController(nullptr);
        }
    }
    m_controllers.clear();
    // With no selection left, the first child added below becomes the selected one.
    m_selected = -1;
    for (ViewController *vc : controllers)
        addChildViewController(vc);
}

void TabBarController::addChildViewController(ViewController *controller)
{
    controller->setParent(this);
    controller->setParentViewController(this);
    controller->setGeometry(contentRect());
    controller->hide();
    m_controllers << controller;
    QObject::connect(controller->tabBarItem(), &TabBarItem::changed, this, [this] { refreshButtons(); });
    rebuildButtons();
    if (m_selected < 0)
        setSelectedIndex(0);
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> out;
    // A child deleted elsewhere leaves a null entry, which is skipped here but stays in
    // m_controllers so later positions still match their buttons.
    for (const auto &vc : m_controllers)
        if (vc)
            out << vc;
    return out;
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_controllers.size() ? m_controllers.at(m_selected).data() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_controllers.size())
        return;
    ViewController *from = selectedViewController();
    ViewController *to = m_controllers.at(index);
    // Changed before the appearance calls, so code run from them already finds the new child as
    // the selected one.
    m_selected = index;
    // Choosing the current tab again skips the swap but still refreshes the buttons and reports
    // the selection.
    if (from != to) {
        const bool live = isAppeared();
        to->loadViewIfNeeded();
        if (live && from)
            from->beginAppearance(false);
        if (live)
            to->beginAppearance(true);
        to->setGeometry(contentRect());
        to->show();
        if (from)
            from->hide();
        m_bar->raise();
        if (live && from)
            from->endAppearance(false);
        if (live)
            to->endAppearance(true);
    }
    refreshButtons();
    if (onSelectionChanged)
        onSelectionChanged(index);
}

void TabBarController::setTabButtonsHidden(bool hidden)
{
    m_buttonsHidden = hidden;
    for (QToolButton *b : m_buttons)
        b->setVisible(!hidden);
}

void TabBarController::setTabBarHidden(bool hidden)
{
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    layoutChildren();
}

void TabBarController::rebuildButtons()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_controllers.size(); ++i) {
        auto *b = new QToolButton(m_bar);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCheckable(true);
        // Each button captures its position, which is why a changed list needs new buttons.
        QObject::connect(b, &QToolButton::clicked, this, [this, i] { setSelectedIndex(i); });
        b->setVisible(!m_buttonsHidden);
        m_buttons << b;
    }
    refreshButtons();
    layoutChildren();
}

void TabBarController::refreshButtons()
{
    for (int i = 0; i < m_buttons.size() && i < m_controllers.size(); ++i) {
        if (!m_controllers.at(i))
            continue;
        TabBarItem *item = m_controllers.at(i)->tabBarItem();
        QToolButton *b = m_buttons.at(i);
        QString text = item->title();
        if (item->badgeValue())
            text += QStringLiteral(" (%1)").arg(*item->badgeValue());
        b->setText(text);
        const QImage img = i == m_selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
        // A press on the current tab toggles its checkable button off; this turns it back on.
        b->setChecked(i == m_selected);
    }
}

void TabBarController::layoutChildren()
{
    m_bar->setGeometry(0, height() - PhoneScreen::kTabBarHeight, width(), PhoneScreen::kTabBarHeight);
    const int n = m_buttons.size();
    // Multiplying before dividing keeps the rounding from adding up: three buttons in 320 start at
    // 0, 106 and 213.
    for (int i = 0; i < n; ++i)
        m_buttons.at(i)->setGeometry(i * width() / n, 0, width() / n, PhoneScreen::kTabBarHeight);
    for (const auto &vc : m_controllers)
        if (vc)
            vc->setGeometry(contentRect());
    m_bar->raise();
}

void TabBarController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutChildren();
}

QList<ViewController *> TabBarController::appearingChildren() const
{
    if (ViewController *vc = selectedViewController())
        return {vc};
    return {};
}
