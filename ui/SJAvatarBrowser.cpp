/*
 * Opens an enlarged copy of an image view's picture over the window and later runs the same move
 * backwards. showImage stores the source frame, builds the overlay and animates to the full screen
 * width; a tap or Escape leads to hideImage, which returns to that stored frame and deletes the
 * overlay. The source frame and the overlay pointer are shared by the whole module, so it is built
 * around one open overlay.
 */
#include "ui/SJAvatarBrowser.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPointer>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/KeyModal.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
QRectF g_sourceFrame;
// A QPointer turns null by itself when the overlay is deleted, so openOverlay needs no reset from
// hideImage.
QPointer<QWidget> g_overlay;
const int kImageTag = 1;

// Moves each edge value separately, with t = 0 giving a and t = 1 giving b: x from 20 to 0 is 10
// at t = 0.5.
QRect lerp(const QRectF &a, const QRectF &b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t)
        .toRect();
}

// Closes the overlay on a tap anywhere or Escape.
class AvatarOverlay : public QWidget
{
public:
    explicit AvatarOverlay(QWidget *window)
        : QWidget(window)
    {
        KeyModal::hold(this, {[this] { SJAvatarBrowser::hideImage(this); }, {}});
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { SJAvatarBrowser::hideImage(this); }
};
} // namespace

void SJAvatarBrowser::showImage(ImageView *avatarImageView)
{
    if (!avatarImageView)
        return;
    const QImage image = avatarImageView->image();
    const QSizeF size = Resources::pointSize(image);
    qDebug().noquote() << QString::asprintf("image.size.width and height = %.1f %.1f", size.width(), size.height());
    QWidget *window = PhoneWindow::keyWindow();
    if (!window)
        window = avatarImageView->window();
    // Nothing to enlarge without a picture of some width.
    if (!window || image.isNull() || size.width() <= 0)
        return;
    // Kept in window coordinates, because the overlay sits at the window's origin. mapTo needs
    // window to be an ancestor of the image view.
    g_sourceFrame = QRectF(avatarImageView->mapTo(window, QPoint(0, 0)), QSizeF(avatarImageView->size()));
    const double W = PhoneScreen::width(), H = PhoneScreen::height();
    auto *overlay = new AvatarOverlay(window);
    overlay->setGeometry(0, 0, int(W), int(H));
    overlay->setAutoFillBackground(true);
    QPalette p = overlay->palette();
    p.setColor(QPalette::Window, Qt::black);
    overlay->setPalette(p);
    auto *view = new ImageView(overlay);
    view->setProperty("tag", kImageTag);
    // hideImage finds the picture by this object name, not by the tag; the two strings must match
    // or the overlay fades without shrinking the image.
    view->setObjectName(QStringLiteral("avatarImage"));
    view->setImage(image);
    // Lets taps on the picture fall through to the overlay, which handles the release.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setGeometry(g_sourceFrame.toRect());
    // Transparent before show(), so no black frame flashes up ahead of the animation.
    ViewLook::setAlpha(overlay, 0);
    overlay->show();
    overlay->raise();
    g_overlay = overlay;
    const QRectF from = g_sourceFrame;
    // Keeps the aspect ratio at full width: 200 x 100 on a 375 x 667 screen gives h = 187.5 and y
    // = 239.75. A picture taller than the screen gets a negative y and is cut equally at top and
    // bottom.
    const double h = size.height() * W / size.width();
    const QRectF to(0, (H - h) / 2, W, h);
    ViewAnimation::animate(overlay, "avatar", 0, 300, ViewAnimation::Curve::EaseInOut, [overlay, view, from, to](double t) {
        ViewLook::setAlpha(overlay, t);
        view->setGeometry(lerp(from, to, t));
    });
}

void SJAvatarBrowser::hideImage(QWidget *overlay)
{
    if (!overlay)
        return;
    auto *view = overlay->findChild<ImageView *>(QStringLiteral("avatarImage"));
    // Reads the geometry at the time of the call, so a tap during opening shrinks from the size
    // reached so far.
    const QRectF from = view ? QRectF(view->geometry()) : QRectF();
    const QRectF to = g_sourceFrame;
    ViewAnimation::animate(
        overlay, "avatar", 0, 300, ViewAnimation::Curve::EaseInOut,
        [overlay, view, from, to](double t) {
            ViewLook::setAlpha(overlay, 1 - t);
            if (view)
                view->setGeometry(lerp(from, to, t));
        },
        [overlay](bool) {
            overlay->hide();
            overlay->setParent(nullptr);
            overlay->deleteLater();
        });
}

QWidget *SJAvatarBrowser::openOverlay()
{
    // The visibility test covers the gap between hide() and the deferred deletion, when the
    // pointer is still set.
    return g_overlay && g_overlay->isVisible() ? g_overlay.data() : nullptr;
}
