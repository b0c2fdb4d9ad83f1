// The compose pop-up, its sounds and the effects behind it.
#include <QPointer>
#include <QTest>

#include "UiTestSupport.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/BHBEffects.h"
#include "ui/BHBPopView.h"

namespace {

// Drives the compose pop-up, its sounds, the view animations and the blur with exact times and
// sizes. The pop-up tests share a fixture that puts a host widget in a phone window, opens the
// pop-up over it and collects each choice as "title:index". Time moves only by advance(), so a
// limit can be checked one millisecond before and right at it. Sounds are read back from a shared
// recorder, which has to be cleared before a test counts them. Where a view removes itself, the
// test flushes pending deletes and then asks a QPointer.
QList<BHBItem> threeEntries()
{
    return {BHBItem::initWithTitle(QStringLiteral("交换名片"), QStringLiteral("icon_main_popview_01")),
            BHBItem::initWithTitle(QStringLiteral("行业热点"), QStringLiteral("icon_main_popview_02")),
            BHBItem::initWithTitle(QStringLiteral("企业论坛"), QStringLiteral("icon_main_popview_03"))};
}

QStringList soundNames()
{
    QStringList out;
    // The recorder holds whole paths; only the file names are kept, in playing order, so the
    // folder of the sounds does not matter.
    for (const QString &p : recordedSounds().played())
        out << QFileInfo(p).fileName();
    return out;
}

class ComposePopupTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        recordedSounds().clear();
        window = std::make_unique<PhoneWindow>();
        // Owned by the window, so it goes when the window is reset.
        host = new QWidget(window.get());
        host->setGeometry(window->rect());
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, and with it the host and a pop-up still open on it, before the
        // base fixture takes its own parts down.
        window.reset();
        ManualClockTest::TearDown();
    }
    // The callback writes into this fixture, so the pop-up must not outlive it. A test that closes
    // the pop-up holds the result in a QPointer, because the pop-up deletes itself.
    BHBPopView *open()
    {
        return BHBPopView::showToView(host, threeEntries(), [this](const BHBItem &item, int index) {
            chosen << QStringLiteral("%1:%2").arg(item.title).arg(index);
        });
    }
    std::unique_ptr<PhoneWindow> window;
    QWidget *host = nullptr;
    QStringList chosen;
};

TEST_F(ComposePopupTest, ThreeEntriesSpringInOneRowAndFreeTheHostAfterTheLast)
{
    BHBPopView *pop = open();
    EXPECT_EQ(soundNames(), QStringList{"composer_open.wav"});
    EXPECT_EQ(pop->geometry(), host->rect());
    BHBCenterView *grid = pop->centerView();
    // In a host of 320 by 568 the grid starts at y 210.16 and is 227.2 high.
    EXPECT_EQ(grid->gridFrame(), QRectF(0, 0.37 * 568, 320, 0.4 * 568));
    ASSERT_EQ(grid->visableArray().size(), 3);
    // Three columns share the width and two rows the height: each button is 106.67 by 113.6, and
    // button 2 starts at x 213.33, still in the first row.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid->buttonFrame(i), QRectF(i * 320 / 3.0, 0, 320 / 3.0, 0.4 * 568 / 2));
    EXPECT_FALSE(pop->hostInteractive());
    // 409 ms, one short of the 410 at which the last button lands; the single step below then
    // proves the exact moment.
    advance(60 + 349);
    EXPECT_FALSE(pop->hostInteractive()); // the third button starts at 0.06 s and runs 0.35 s
    advance(1);
    EXPECT_TRUE(pop->hostInteractive());
}

TEST_F(ComposePopupTest, ChoosingAnEntryReportsItOnceAndClosesAfterSeventyHundredths)
{
    QPointer<BHBPopView> pop = open();
    // Past the 410 ms of the entrance, so the buttons take clicks.
    advance(500);
    // Drops the opening sound. A choice plays the same file again, so without this the check could
    // not tell the two apart.
    recordedSounds().clear();
    QTest::mouseClick(pop->centerView()->itemsArray().at(1), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{"行业热点:1"});
    EXPECT_EQ(soundNames(), QStringList{"composer_open.wav"});
    QTest::mouseClick(pop, Qt::LeftButton); // closing already: nothing more
    EXPECT_EQ(chosen.size(), 1);
    // One millisecond before the end the pop-up must still be on its host.
    advance(699);
    EXPECT_TRUE(pop && pop->parentWidget() == host);
    advance(1);
    flushDeletes();
    EXPECT_TRUE(pop.isNull());
}

TEST_F(ComposePopupTest, BackgroundTapClosesOnlyOnceTheButtonsAreIn)
{
    QPointer<BHBPopView> pop = open();
    // With the opening sound gone, an empty list after the tap means that the tap was ignored.
    recordedSounds().clear();
    // The point lies above the grid, whose top is at y 210, so it hits the background and no
    // button.
    QTest::mouseClick(pop, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(soundNames().isEmpty());
    advance(500);
    QTest::mouseClick(pop, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(soundNames(), QStringList{"composer_close.wav"});
    EXPECT_TRUE(chosen.isEmpty());
    advance(700);
    flushDeletes();
    EXPECT_TRUE(pop.isNull());
    // Well after the pop-up is gone, the host must still take touches: nothing that runs late may
    // switch them off again.
    advance(1000);
    EXPECT_TRUE(BHBInteraction::isEnabled(host));
}

TEST_F(ComposePopupTest, DragInsideAButtonCancelsTheChoice)
{
    BHBPopView *pop = open();
    advance(500);
    BHBCustomBtn *button = pop->centerView()->itemsArray().at(0);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 30));
    // The press grows the button to 1.2 within 150 ms, and the cancelled press shrinks it back in
    // the same time.
    advance(150);
    EXPECT_NEAR(ViewLook::scale(button), 1.2, 1e-9);
    // A move of 10 across and 4 down with the button held. It ends inside the button, which is
    // over 106 wide, so the move itself cancels the choice and not the leaving.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 34), button->mapToGlobal(QPointF(40, 34)), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(button, &move);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 34));
    advance(150);
    EXPECT_NEAR(ViewLook::scale(button), 1.0, 1e-9);
    EXPECT_TRUE(chosen.isEmpty());
    QTest::mouseClick(button, Qt::LeftButton); // the next tap chooses again
    EXPECT_EQ(chosen, QStringList{"交换名片:0"});
}

TEST_F(ComposePopupTest, SeventhEntryLandsOnTheUnreachableSecondPage)
{
    QList<BHBItem> items;
    for (int i = 0; i < 7; ++i)
        items << BHBItem::initWithTitle(QString::number(i), QStringLiteral("icon_main_popview_01"));
    BHBPopView *pop = BHBPopView::showToView(host, items, {});
    // A page holds three columns by two rows, so only six of the seven count as visible. Entry 6
    // then opens page two, one page width (320) to the right.
    EXPECT_EQ(pop->centerView()->visableArray().size(), 6);
    EXPECT_EQ(pop->centerView()->buttonFrame(6).topLeft(), QPointF(320, 0));
}

TEST_F(ComposePopupTest, NoEntriesNeverLeaveTheHostWithoutTouches)
{
    BHBPopView *pop = BHBPopView::showToView(host, {}, {});
    // The host normally gets its touches back when the last button lands. Without buttons that
    // moment never comes, so it has to be interactive at once.
    EXPECT_TRUE(pop->hostInteractive());
    QPointer<BHBPopView> watch(pop);
    // No time has passed since opening, yet the tap already closes, as there is no entrance to
    // wait for.
    QTest::mouseClick(pop, Qt::LeftButton, {}, QPoint(10, 10));
    advance(700);
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ComposePopupTest, MissingHostMeansTheKeyWindow)
{
    BHBPopView *pop = BHBPopView::showToView(nullptr, threeEntries(), {});
    // The parent is the window itself, not the fixture's host inside it.
    EXPECT_EQ(pop->parentWidget(), window.get());
}

TEST(ComposeSounds, OnlyRegisteredNamesPlay)
{
    // No fixture here, so the test clears the recorder itself.
    recordedSounds().clear();
    auto &tool = BHBPlaySoundTool::sharedPlaySoundTool();
    EXPECT_EQ(&tool, &BHBPlaySoundTool::sharedPlaySoundTool());
    EXPECT_TRUE(tool.playWithSoundName(QStringLiteral("open")));
    EXPECT_FALSE(tool.playWithSoundName(QString()));
    EXPECT_FALSE(tool.playWithSoundName(QStringLiteral("bang")));
    // Three requests, one sound: a refused name leaves nothing in the recorder.
    EXPECT_EQ(soundNames(), QStringList{"composer_open.wav"});
    EXPECT_EQ(BHBSoundId::initForPlayingSoundEffectWith(QStringLiteral("music.bundle/none.wav"))->soundID(), 0u);
}

// Adds nothing to the clock fixture; it only gives these tests a suite name of their own.
class ViewAnimations : public ManualClockTest
{
};

TEST_F(ViewAnimations, InterruptedFadeOutStillRemovesTheView)
{
    QWidget parent;
    QPointer<QWidget> child = new QWidget(&parent);
    BHBAnimation::fadeOutWithTime(child, 0.25);
    advance(100);
    BHBAnimation::fadeInWithTime(child, 0.25); // interrupts
    // The clock is not moved after the interruption at 100 of 250 ms, so the removal must already
    // be pending by then.
    flushDeletes();
    EXPECT_TRUE(child.isNull());
}

TEST_F(ViewAnimations, ScalingAfterATurnEndsUnrotated)
{
    QWidget view;
    BHBAnimation::revolvingWithTime(&view, 0.25, M_PI_4);
    advance(250);
    EXPECT_NEAR(ViewLook::rotation(&view), M_PI_4, 1e-9);
    BHBAnimation::scalingWithTime(&view, 0.25, 1.7);
    advance(250);
    // Scaling sets a new transform instead of adding to the old one, so the turn runs back to 0
    // while the scale reaches 1.7.
    EXPECT_NEAR(ViewLook::rotation(&view), 0, 1e-9);
    EXPECT_NEAR(ViewLook::scale(&view), 1.7, 1e-9);
}

TEST(Blur, KernelSizesAreOdd)
{
    // An odd size has a middle pixel, which keeps the blurred picture from shifting to one side.
    EXPECT_EQ(BHBEffects::blurKernelSize(15, 2), 57u); // 56 raised to odd
    EXPECT_EQ(BHBEffects::blurKernelSize(1, 1), 3u);
    EXPECT_EQ(BHBEffects::blurKernelSize(15, 3) % 2, 1u);
}

// Red in columns 0 to 19, blue from 20 on. At ratio 2 the 40 by 20 pixels are 20 by 10 points,
// while the tests read colours by pixel.
QImage halves()
{
    QImage img(40, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            img.setPixelColor(x, y, QColor(0, 0, 255));
    img.setDevicePixelRatio(2);
    return img;
}

TEST(Blur, EdgeCasesAndTheSaturationMatrix)
{
    QImage thin(1, 10, QImage::Format_ARGB32_Premultiplied);
    thin.fill(Qt::red);
    thin.setDevicePixelRatio(2); // half a point wide
    EXPECT_TRUE(BHBEffects::applyBlur(thin, 15, std::nullopt, 1).isNull());
    // An empty image as the last argument also gives a null result, though the picture itself is
    // large enough.
    EXPECT_TRUE(BHBEffects::applyBlur(halves(), 15, std::nullopt, 1, QImage()).isNull());

    // Radius 0 and factor 1: the picture as it was, under the tint only.
    const QImage same = BHBEffects::applyBlur(halves(), 0, std::nullopt, 1);
    EXPECT_EQ(same.pixelColor(2, 10), QColor(255, 0, 0));
    // Factor 0 makes it grey around the luminance.
    const QImage grey = BHBEffects::applyBlur(halves(), 0, std::nullopt, 0);
    const QColor g = grey.pixelColor(2, 10);
    EXPECT_EQ(g.red(), g.green());
    EXPECT_EQ(g.green(), g.blue());
    // Pure red keeps only its own luminance weight, about 54 of 255; the margin of 2 allows for
    // rounding.
    EXPECT_NEAR(g.red(), 0.2126 * 255, 2);
    // A blur mixes the two halves at their border and keeps the far ends.
    const QImage blurred = BHBEffects::applyBlur(halves(), 2, std::nullopt, 1);
    // Column 20 is the first blue one, so red found there can only have come across the border.
    EXPECT_GT(blurred.pixelColor(20, 10).blue(), 40);
    EXPECT_GT(blurred.pixelColor(20, 10).red(), 40);
    // Twenty columns from the border, out of reach of radius 2, so the red is exact.
    EXPECT_EQ(blurred.pixelColor(0, 10), QColor(255, 0, 0));
    // A tint lies over everything.
    const QImage tinted = BHBEffects::applyBlur(halves(), 0, QColor(255, 255, 255), 1);
    // This pixel was blue; an opaque tint hides it completely.
    EXPECT_EQ(tinted.pixelColor(30, 5), QColor(255, 255, 255));
}

} // namespace
