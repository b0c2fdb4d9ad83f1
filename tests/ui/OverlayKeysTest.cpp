// Full-window overlays other than alerts hold the keyboard too: the compose pop-up and the
// avatar viewers close on Escape, and no key reaches the screen beneath them.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "UiTestSupport.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ViewController.h"
#include "ui/BHBPopView.h"
#include "ui/SJAvatarBrowser.h"

namespace {

class OverlayKeysTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        screen = new ViewController;
        plus = new QPushButton(QStringLiteral("+"), screen);
        plus->setGeometry(130, 520, 60, 48);
        // Space clicks a focused QPushButton, so this count shows whether a key got past the
        // overlay to the screen.
        QObject::connect(plus, &QPushButton::clicked, [this] { ++plusPresses; });
        avatar = new ImageView(screen);
        avatar->setGeometry(20, 80, 60, 60);
        QImage picture(200, 100, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        avatar->setImage(picture);
        window->setRootViewController(screen);
        window->show();
        // Qt reports a focus widget only for the active window, so without this the focus checks
        // would have nothing to compare.
        QApplication::setActiveWindow(window.get());
        plus->setFocus();
    }
    // Sends the key where a real keyboard would, to the focused widget, or to the window itself
    // when nothing has focus.
    void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key);
    }

    ViewController *screen = nullptr;
    QPushButton *plus = nullptr;
    ImageView *avatar = nullptr;
    int plusPresses = 0;
};

TEST_F(OverlayKeysTest, EscapeClosesAndOtherKeysStayWithTheOverlay)
{
    struct Case
    {
        const char *name;
        std::function<QWidget *()> open;
        int settleMs; // its opening animation
        int closeMs;  // its closing animation
    };
    const Case cases[] = {
        {"compose pop-up", [this] { return BHBPopView::showToView(screen, {BHBItem::initWithTitle(QStringLiteral("交换名片"), QStringLiteral("icon_main_popview_01"))}, {}); },
         500, 700},
        {"avatar viewer",
         [this] {
             // The viewer's widget is not taken from this call but asked for afterwards through
             // openOverlay().
             SJAvatarBrowser::showImage(avatar);
             return SJAvatarBrowser::openOverlay();
         },
         300, 300},
        {"plain avatar overlay",
         [this]() -> QWidget * {
             ImagePicker::avatarBrowser()(avatar);
             return window->findChild<QWidget *>(QStringLiteral("avatarOverlay"));
         },
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plus->setFocus();
        plusPresses = 0;
        // The QPointer turns null when the overlay is deleted, so the checks after closing may
        // still look at it.
        QPointer<QWidget> overlay = c.open();
        ASSERT_TRUE(overlay);
        advance(c.settleMs);
        // Space and Return could press a button, and Tab could move focus out of the overlay. The
        // second Space comes after Tab, so it would reach plus if focus had escaped.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Space}) {
            press(key);
            EXPECT_TRUE(overlay && overlay->isVisible());
            EXPECT_TRUE(overlay && (overlay == QApplication::focusWidget() || overlay->isAncestorOf(QApplication::focusWidget())));
        }
        EXPECT_EQ(plusPresses, 0);
        press(Qt::Key_Escape);
        advance(c.closeMs);
        flushDeletes();
        // Either way of closing passes: the overlay may be deleted or merely hidden.
        EXPECT_TRUE(overlay.isNull() || !overlay->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), plus);
        // Focus must also work again. The count was 0 before this key, so exactly 1 means that no
        // earlier key arrived late.
        press(Qt::Key_Space);
        EXPECT_EQ(plusPresses, 1) << "the keys are the screen's again";
    }
}

} // namespace
