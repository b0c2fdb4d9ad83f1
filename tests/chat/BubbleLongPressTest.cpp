// Press and hold on message rows, on a manual clock.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <vector>

#include "chat/BubbleLongPress.h"
#include "platform/widgets/TimerSource.h"

#include <gtest/gtest.h>

namespace {

// A bubble that counts the releases it is given (a tap).
class TapBubble : public QWidget
{
public:
    using QWidget::QWidget;
    int taps = 0;

protected:
    // An ignored mouse event goes on to the parent widget in Qt. Accepting the press keeps it at
    // the bubble, so the list does not get it a second time.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *) override { ++taps; }
};

class BubbleLongPressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timers = std::make_shared<ManualTimerSource>();
        // The manual source goes in before the object under test is made, so time moves only when
        // a test calls advance.
        Timers::install(timers);
        list.resize(320, 400);
        // The list owns the bubble; the pointer is kept only to send events and read the taps.
        bubble = new TapBubble(&list);
        bubble->setGeometry(60, 100, 200, 40); // row 2 of 50-point rows
        // Rows are found by whole division: y 110 gives row 2 and y 260 gives row 5. A point above
        // the list has no row.
        press = std::make_unique<BubbleLongPress>(
            &list, [](const QPoint &at) -> std::optional<int> { return at.y() >= 0 ? std::optional<int>(at.y() / 50) : std::nullopt; },
            [this](int row) { began.push_back(row); });
    }
    void TearDown() override
    {
        // The press handler goes first, while the timer source and the list it refers to still
        // exist.
        press.reset();
        Timers::install(nullptr);
    }

    void mouse(QEvent::Type type, QWidget *to, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // As in real Qt events, a release reports no button still held, and a move names no button
        // as its cause.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        // sendEvent delivers at once and needs no shown window, so results can be checked on the
        // next line.
        QApplication::sendEvent(to, &event);
    }

    std::shared_ptr<ManualTimerSource> timers;
    QWidget list;
    TapBubble *bubble = nullptr;
    std::unique_ptr<BubbleLongPress> press;
    // std::vector: Qt 6.4 compares two empty QList<int> with memcmp on null pointers,
    // which the undefined-behaviour sanitizer reports.
    std::vector<int> began;
};

TEST_F(BubbleLongPressTest, AHoldOnABubbleReportsItsRowOnceAndIsNoTap)
{
    const struct
    {
        const char *name;
        int holdMs;
        QPoint moveBy;
        Qt::MouseButton button;
        std::vector<int> began;
        int taps;
    } cases[] = {
        {"held half a second", 500, {}, Qt::LeftButton, {2}, 0},
        {"held long", 3000, {}, Qt::LeftButton, {2}, 0},
        {"let go before", 499, {}, Qt::LeftButton, {}, 1},
        {"a small wobble", 500, {4, 5}, Qt::LeftButton, {2}, 0},
        {"moved away (a scroll)", 500, {0, 11}, Qt::LeftButton, {}, 1},
        {"other button", 500, {}, Qt::RightButton, {}, 0},
    };
    for (const auto &c : cases) {
        began.clear();
        bubble->taps = 0;
        // The bubble stands at 60, 100, so this is 80, 110 in the list, and 110 / 50 is row 2.
        const QPoint at(20, 10); // bubble coordinates: row 2 of the list
        mouse(QEvent::MouseButtonPress, bubble, at, c.button);
        // A shift of 4, 5 leaves the hold alive; 11 down ends it, and the release then reaches the
        // bubble as a tap.
        if (!c.moveBy.isNull())
            mouse(QEvent::MouseMove, bubble, at + c.moveBy, c.button);
        timers->advance(c.holdMs);
        mouse(QEvent::MouseButtonRelease, bubble, at + c.moveBy, c.button);
        // Time runs on after the release to catch a late or second report. In the 499 case a timer
        // left running would fire 1 ms later.
        timers->advance(1000);
        EXPECT_EQ(began, c.began) << c.name;
        // The bubble counts releases of any button, so its count says nothing about taps for the
        // right button.
        if (c.button == Qt::LeftButton) {
            EXPECT_EQ(bubble->taps, c.taps) << c.name;
        }
        EXPECT_FALSE(press->isHolding()) << c.name;
    }
}

TEST_F(BubbleLongPressTest, OnlyPressesInsideTheListCount)
{
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    mouse(QEvent::MouseButtonPress, &elsewhere, {10, 10});
    timers->advance(600);
    EXPECT_TRUE(began.empty());

    // A press on the list itself, between bubbles, reports the row under it.
    mouse(QEvent::MouseButtonPress, &list, {5, 260});
    timers->advance(500);
    mouse(QEvent::MouseButtonRelease, &list, {5, 260});
    // The point 5, 260 lies left of the bubble and below it.
    EXPECT_EQ(began, std::vector<int>{5});
}

} // namespace
