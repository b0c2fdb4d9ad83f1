/*
 * Routes photo picking, avatar viewing and the camera permission through three replaceable
 * functions held in one shared state. A caller goes through pick() or cameraAccess(), which look
 * up the function installed at that moment, while tests assign through the references. The
 * defaults open a file dialog, cover the window with the avatar and report the camera as
 * authorized.
 */
#include "platform/widgets/ImagePicker.h"

#include <QDebug>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>

#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/KeyModal.h"
#include "platform/widgets/PlainLabel.h"
#include "platform/widgets/ViewController.h"

namespace {

// A picture chosen from a file: the desktop has no photo library, and without a camera the
// camera source takes a picture file too, as the scanner does.
void pickFromFile(ViewController *presenter, ImagePicker::Source, std::function<void(const QImage &image)> picked)
{
    // Blocks until the dialog closes, so picked runs before pick() returns.
    const QString path = QFileDialog::getOpenFileName(presenter, QString(), QString(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    // Photos carry their orientation as metadata; read them upright.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A file that can't be read ends like a cancel: picked isn't called.
    if (!image.isNull() && picked)
        picked(image);
}

// Full-window picture that closes on a tap or Escape.
class AvatarOverlay : public QLabel
{
public:
    explicit AvatarOverlay(QWidget *window)
        : QLabel(window)
    {
        makePlain(this);
        setObjectName(QStringLiteral("avatarOverlay"));
        // The empty second action still has its key swallowed by KeyModal, so nothing beneath
        // reacts to it.
        KeyModal::hold(this, {[this] { dismiss(); }, {}});
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { dismiss(); }

private:
    // Hidden first, so the focus goes back to where it was.
    void dismiss()
    {
        hide();
        // Deferred because dismiss() runs inside the overlay's own mouse or key handling, which
        // must finish before the object goes.
        deleteLater();
    }
};

void showAvatarOverlay(ImageView *avatar)
{
    if (!avatar || avatar->image().isNull() || !avatar->window())
        return;
    QWidget *window = avatar->window();
    auto *overlay = new AvatarOverlay(window);
    overlay->setStyleSheet(QStringLiteral("background: black;"));
    overlay->setAlignment(Qt::AlignCenter);
    overlay->setGeometry(window->rect());
    // Fitted whole: a 200 by 200 avatar in a 400 by 800 window becomes 400 by 400, with black
    // above and below.
    overlay->setPixmap(QPixmap::fromImage(avatar->image().scaled(window->size(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
    overlay->show();
    overlay->raise();
}

// The initialisers are the defaults that reset() restores, so a new replaceable function needs its
// default here.
struct PickerState
{
    ImagePicker::Picker picker = pickFromFile;
    ImagePicker::AvatarBrowser avatar = showAvatarOverlay;
    std::function<ImagePicker::CameraAccess()> access = [] { return ImagePicker::CameraAccess::Authorized; };
};

PickerState &pickerState()
{
    static PickerState s;
    return s;
}

} // namespace

namespace ImagePicker {

Picker &picker()
{
    return pickerState().picker;
}

void pick(ViewController *presenter, Source source, Picked picked)
{
    // With an empty picker the request is dropped and picked never runs.
    if (pickerState().picker)
        pickerState().picker(presenter, source, std::move(picked));
}

AvatarBrowser &avatarBrowser()
{
    return pickerState().avatar;
}

std::function<CameraAccess()> &cameraAccessCheck()
{
    return pickerState().access;
}

CameraAccess cameraAccess()
{
    // An emptied check counts as authorized instead of calling an empty std::function, which would
    // throw.
    return pickerState().access ? pickerState().access() : CameraAccess::Authorized;
}

void showCameraDeniedAlert()
{
    qDebug() << "相机权限受限";
    AlertRequest request;
    request.title = QStringLiteral("提示");
    request.message = QStringLiteral("请在设置中开启朗汇的相机使用权限");
    request.buttons = {QStringLiteral("好的")};
    Alerts::presenter().present(std::move(request));
}

void reset()
{
    // Assigns into the same object, so references handed out earlier stay valid and see the
    // defaults.
    pickerState() = PickerState();
}

} // namespace ImagePicker
