#include "shell/me/MeTargets.h"

#include "platform/widgets/PlaceholderViewController.h"

#include <QDebug>
#include <QFileDialog>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"

namespace {

// A picture chosen from a file; the desktop has no photo library or camera picker.
void pickFromFile(ViewController *presenter, MeTargets::ImageSource source,
                  std::function<void(const QImage &image)> picked)
{
    if (source == MeTargets::ImageSource::Camera) {
        MeTargets::showCameraDeniedAlert();
        return;
    }
    const QString path = QFileDialog::getOpenFileName(presenter, QString(), QString(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    // Photos carry their orientation as metadata; read them upright.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull() && picked)
        picked(image);
}

// Full-window picture that closes on a tap.
class AvatarOverlay : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent *) override { deleteLater(); }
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
    overlay->setPixmap(QPixmap::fromImage(avatar->image().scaled(window->size(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
    overlay->show();
    overlay->raise();
}

struct State
{
    std::map<QString, MeTargets::Maker> makers;
    MeTargets::ImagePicker picker = pickFromFile;
    MeTargets::AvatarBrowser avatar = showAvatarOverlay;
    std::function<MeTargets::CameraAccess()> access = [] { return MeTargets::CameraAccess::Authorized; };
};

State &state()
{
    static State s;
    return s;
}

} // namespace

namespace MeTargets {

std::map<QString, Maker> &makers()
{
    return state().makers;
}

ViewController *make(const QString &name, const QVariantMap &properties)
{
    const auto it = state().makers.find(name);
    if (it != state().makers.end() && it->second) {
        if (ViewController *screen = it->second(properties))
            return screen;
    }
    return new PlaceholderViewController(name, properties);
}

ImagePicker &imagePicker()
{
    return state().picker;
}

void pickImage(ViewController *presenter, ImageSource source, std::function<void(const QImage &image)> picked)
{
    if (state().picker)
        state().picker(presenter, source, std::move(picked));
}

AvatarBrowser &avatarBrowser()
{
    return state().avatar;
}

std::function<CameraAccess()> &cameraAccessCheck()
{
    return state().access;
}

CameraAccess cameraAccess()
{
    return state().access ? state().access() : CameraAccess::Authorized;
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
    state() = State();
}

} // namespace MeTargets
