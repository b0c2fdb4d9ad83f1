/*
 * Watches the whole application's mouse events and recognises a press and hold inside one target
 * widget. A left press starts the timer, and a move too far or a release stops it. If the timer
 * runs out, fire() looks up the row and reports it. m_fired carries that outcome to the release,
 * which is then swallowed.
 */
#include "chat/BubbleLongPress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// The target is the QObject parent, so it owns this object and deletes it.
BubbleLongPress::BubbleLongPress(QWidget *target, RowAt rowAt, Began began)
    : QObject(target)
    , m_target(target)
    , m_rowAt(std::move(rowAt))
    , m_began(std::move(began))
{
    // Presses go to the bubble under the finger, not to the list: watch them all and keep
    // those inside the target.
    qApp->installEventFilter(this);
}

BubbleLongPress::~BubbleLongPress()
{
    qApp->removeEventFilter(this);
}

bool BubbleLongPress::concerns(QObject *watched) const
{
    // Events also reach objects that are not widgets, such as windows, so the type is checked
    // before the cast.
    if (!m_target || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    return widget == m_target || m_target->isAncestorOf(widget);
}

bool BubbleLongPress::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!concerns(watched))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The same press travels up from a child that ignored it: one hold only.
        if (m_timer.isActive() && global == m_pressGlobal)
            return false;
        m_fired = false;
        m_pressGlobal = global;
        m_timer.start(kMinimumPressMs, false, [this] { fire(); });
        return false;
    case QEvent::MouseMove:
        if (m_timer.isActive() && (global - m_pressGlobal).manhattanLength() > kAllowableMovement)
            cancel();
        return false;
    default: { // release
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Copied before the reset, since the return value decides whether the release is swallowed
        // and the next press must start clean.
        const bool fired = m_fired;
        cancel();
        m_fired = false;
        return fired;
    }
    }
}

void BubbleLongPress::cancel()
{
    m_timer.stop();
}

void BubbleLongPress::fire()
{
    m_timer.stop();
    if (!m_target)
        return;
    // Set before the row lookup, so a hold over no row still swallows its release.
    m_fired = true;
    if (const std::optional<int> row = m_rowAt(m_target->mapFromGlobal(m_pressGlobal)))
        m_began(*row);
}
