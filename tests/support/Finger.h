#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

// A finger on a window, at window points: a press lands on the widget shown under it, and
// that widget keeps the moves and the release, as the platform's implicit grab does. Tests
// of what a user does reach the screens this way rather than through a widget's own slots.
class Finger
{
public:
    explicit Finger(QWidget *window)
        : m_window(window)
    {
    }

    // The middle of a widget, in window points.
    QPoint centreOf(const QWidget *widget) const { return widget->mapTo(m_window, widget->rect().center()); }

    void down(const QPoint &point)
    {
        QWidget *target = m_window->childAt(point);
        m_grabbed = target ? target : m_window;
        QTest::mousePress(m_grabbed, Qt::LeftButton, {}, local(point));
    }
    void move(const QPoint &point)
    {
        if (!m_grabbed)
            return;
        const QPoint at = local(point);
        QMouseEvent event(QEvent::MouseMove, at, m_grabbed->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(m_grabbed, &event);
    }
    void up(const QPoint &point)
    {
        if (!m_grabbed)
            return;
        QTest::mouseRelease(m_grabbed, Qt::LeftButton, {}, local(point));
        m_grabbed = nullptr;
    }
    void tap(const QPoint &point)
    {
        down(point);
        up(point);
    }
    void tap(const QWidget *widget) { tap(centreOf(widget)); }
    // Down, a few moves along the way, up at the end.
    void drag(const QPoint &from, const QPoint &to, int steps = 8)
    {
        down(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        up(to);
    }

private:
    QPoint local(const QPoint &point) const { return m_grabbed->mapFrom(m_window, point); }

    QWidget *m_window;
    QPointer<QWidget> m_grabbed;
};
