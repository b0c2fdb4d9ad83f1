#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

#include "platform/widgets/TimerSource.h"

class QWidget;

// Press and hold on a list of message rows (the list or anything inside it, bubbles too):
// after half a second without letting go or moving away, the row under the press is reported,
// once, as the hold begins. The release that ends such a hold is not passed on, so the bubble
// under it does not take it for a tap. Runs on the current timer source.
class BubbleLongPress : public QObject
{
public:
    static constexpr int kMinimumPressMs = 500;
    static constexpr int kAllowableMovement = 10;

    // The row at a point of the target, if any.
    using RowAt = std::function<std::optional<int>(const QPoint &pointInTarget)>;
    using Began = std::function<void(int row)>;

    BubbleLongPress(QWidget *target, RowAt rowAt, Began began);
    ~BubbleLongPress() override;

    bool isHolding() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool concerns(QObject *watched) const;
    void cancel();
    void fire();

    QPointer<QWidget> m_target;
    RowAt m_rowAt;
    Began m_began;
    ScopedTimer m_timer;
    QPoint m_pressGlobal;
    bool m_fired = false;
};
