/*
 * Plays named sounds, runs single animations on widgets and makes blurred, tinted images. The
 * sound tool builds its dictionary on first use and looks names up there, and the sound objects
 * own the ids they registered. The animations start from the view's present look or from a look
 * set just before. The blur copies the image into a 4-byte-per-pixel surface, filters it back and
 * forth between two buffers, then paints original, effect and tint over one another; imageWithView
 * feeds it a rendered view.
 */
#include "ui/BHBEffects.h"

#include <QDebug>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <vector>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
// A radius up to this, or a saturation factor this close to 1, counts as no change and its filter
// is skipped.
constexpr double kEpsilon = 1.1920928955078125e-07;
constexpr double kSqrtTwoPi = 2.5066282746310002;
} // namespace

std::shared_ptr<BHBSoundId> BHBSoundId::initForPlayingSoundEffectWith(const QString &resourcePath)
{
    std::shared_ptr<BHBSoundId> sound(new BHBSoundId);
    const QString file = Resources::path(resourcePath);
    // The object returned here has id 0 and no service, so play and the destructor do nothing with
    // it.
    if (file.isEmpty())
        return sound;
    sound->m_service = Sounds::shared();
    sound->m_soundID = sound->m_service->registerSoundFile(file);
    sound->m_owned = sound->m_soundID != 0;
    if (!sound->m_soundID)
        qWarning().noquote() << "Failed to create sound " << resourcePath;
    return sound;
}

std::shared_ptr<BHBSoundId> BHBSoundId::initForPlayingVibrate()
{
    std::shared_ptr<BHBSoundId> sound(new BHBSoundId);
    sound->m_service = Sounds::shared();
    // m_owned stays false: this id is a constant of the service, not a registration, so the
    // destructor must not dispose of it.
    sound->m_soundID = SoundService::kVibrate;
    return sound;
}

BHBSoundId::~BHBSoundId()
{
    if (m_owned)
        m_service->dispose(m_soundID);
}

void BHBSoundId::play() const
{
    // The test for a zero id also covers m_service being null, as it is for a missing file.
    if (m_soundID)
        m_service->play(m_soundID);
}

BHBPlaySoundTool &BHBPlaySoundTool::sharedPlaySoundTool()
{
    static BHBPlaySoundTool tool; // created once, also on a first use from another thread
    return tool;
}

QMap<QString, std::shared_ptr<BHBSoundId>> &BHBPlaySoundTool::soundDictinary()
{
    // addSoundId comes through here too, so the two built-in sounds are in place before an
    // addition, and adding under "open" or "close" replaces the built-in one.
    if (!m_sounds) {
        m_sounds.emplace();
        m_sounds->insert(QStringLiteral("open"), BHBSoundId::initForPlayingSoundEffectWith(QStringLiteral("music.bundle/composer_open.wav")));
        m_sounds->insert(QStringLiteral("close"), BHBSoundId::initForPlayingSoundEffectWith(QStringLiteral("music.bundle/composer_close.wav")));
    }
    return *m_sounds;
}

bool BHBPlaySoundTool::playWithSoundName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Unlike operator[], value() adds no empty entry for an unknown name.
    auto sound = soundDictinary().value(name);
    if (!sound)
        return false;
    sound->play();
    return true;
}

void BHBPlaySoundTool::addSoundId(std::shared_ptr<BHBSoundId> sound, const QString &name)
{
    if (sound && !name.isEmpty())
        soundDictinary().insert(name, std::move(sound));
}

void BHBAnimation::fadeInWithTime(QWidget *view, double seconds)
{
    ViewLook::setAlpha(view, 0);
    ViewLook::animateAlpha(view, qRound(seconds * 1000), 1.0);
}

void BHBAnimation::fadeOutWithTime(QWidget *view, double seconds)
{
    ViewLook::setAlpha(view, 1);
    // Callers must drop their pointer to the view once this has started. deleteLater puts the
    // deletion off to the event loop, so the view still exists while the callback returns.
    ViewLook::animateAlpha(view, qRound(seconds * 1000), 0.0, [view](bool) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    });
}

namespace {
// Moves scale and rotation together from their values at the call, so scaling also turns the view
// back to 0 and revolving also brings its scale back to 1. From scale 1 to 1.2, t = 0.5 gives 1.1.
void animateTransform(QWidget *view, double seconds, double toScale, double toRotation)
{
    const double fromScale = ViewLook::scale(view), fromRotation = ViewLook::rotation(view);
    ViewAnimation::animate(view, "transform", 0, qRound(seconds * 1000), ViewAnimation::Curve::EaseInOut,
                           [=](double t) {
                               ViewLook::setScale(view, fromScale + (toScale - fromScale) * t);
                               ViewLook::setRotation(view, fromRotation + (toRotation - fromRotation) * t);
                           });
}
} // namespace

void BHBAnimation::scalingWithTime(QWidget *view, double seconds, double scale)
{
    animateTransform(view, seconds, scale, 0);
}

void BHBAnimation::revolvingWithTime(QWidget *view, double seconds, double radians)
{
    animateTransform(view, seconds, 1, radians);
}

unsigned BHBEffects::blurKernelSize(double radius, double scale)
{
    // Radius 15 at scale 2 gives 56.9, floored to 56 and raised to 57. An odd size puts the
    // window's centre on a pixel, so the blur does not shift the image.
    unsigned size = unsigned(std::floor(radius * scale * 3.0 * kSqrtTwoPi / 4.0 + 0.5));
    if (size % 2 == 0)
        size += 1;
    return size;
}

namespace {

// One box pass along rows (horizontal) or columns, edge pixels extended past the border.
void boxPass(const QImage &src, QImage &dst, int kernel, bool horizontal)
{
    const int w = src.width(), h = src.height(), half = kernel / 2;
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    // Pointers to the pixels of one line let the same loops serve rows and columns. src and dst
    // must be different images, because the sliding sum still reads source pixels whose output is
    // already written.
    std::vector<const uchar *> in(len);
    std::vector<uchar *> out(len);
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < len; ++i) {
            const int x = horizontal ? i : line, y = horizontal ? line : i;
            in[i] = src.constScanLine(y) + 4 * x;
            out[i] = dst.scanLine(y) + 4 * x;
        }
        for (int c = 0; c < 4; ++c) {
            // The first window is centred on pixel 0. With kernel 5 it reads pixels 0, 0, 0, 1, 2.
            int sum = 0;
            for (int k = -half; k <= half; ++k)
                sum += in[qBound(0, k, len - 1)][c];
            for (int i = 0; i < len; ++i) {
                // Adding half the kernel rounds to nearest: a sum of 13 over 5 gives 3, not 2.
                out[i][c] = uchar((sum + kernel / 2) / kernel);
                // Moves the window on by one pixel, adding the one that enters and taking off the
                // one that leaves, so the cost per pixel does not grow with the kernel.
                sum += in[qMin(i + half + 1, len - 1)][c] - in[qMax(i - half, 0)][c];
            }
        }
    }
}

void boxConvolve(const QImage &src, QImage &dst, int kernel)
{
    QImage tmp(src.size(), src.format());
    boxPass(src, tmp, kernel, true);
    boxPass(tmp, dst, kernel, false);
}

// The pixels are blue, green, red, alpha in memory; row i of the matrix is input channel i.
void saturate(const QImage &src, QImage &dst, double s)
{
    const double m[4][4] = {
        {0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0},
        {0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0},
        {0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0},
        {0, 0, 0, 1},
    };
    // The factors are held in 1/256 units to keep the pixel loop in integers. At s = 1 the
    // diagonal is 256 and the rest 0, which leaves pixels unchanged.
    int q[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q[i][j] = int(std::lround(m[i][j] * 256));
    for (int y = 0; y < src.height(); ++y) {
        const uchar *in = src.constScanLine(y);
        uchar *out = dst.scanLine(y);
        for (int x = 0; x < src.width(); ++x, in += 4, out += 4) {
            for (int j = 0; j < 4; ++j) {
                int v = 0;
                for (int i = 0; i < 4; ++i)
                    v += in[i] * q[i][j];
                // A factor above 1 makes some weights negative and others larger than 1, so the
                // sum can leave the byte range.
                out[j] = uchar(qBound(0, v / 256, 255));
            }
        }
    }
}

QImage surface(const QSizeF &points, double scale)
{
    QImage img((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    // A new QImage has undefined pixels, so it must be cleared before something is painted over
    // it.
    img.fill(Qt::transparent);
    return img;
}

} // namespace

QImage BHBEffects::applyBlur(const QImage &image, double radius, const std::optional<QColor> &tint, double saturationDeltaFactor,
                             const std::optional<QImage> &mask)
{
    const QSizeF size = Resources::pointSize(image);
    if (image.isNull() || size.width() < 1 || size.height() < 1 || (mask && mask->isNull()))
        return {};
    const double scale = PhoneScreen::scale();
    const QRectF all(QPointF(0, 0), size);
    const bool blur = radius > kEpsilon;
    const bool saturation = std::abs(saturationDeltaFactor - 1.0) > kEpsilon;
    QImage effect;
    if (blur || saturation) {
        QImage input = surface(size, scale);
        {
            // The inner block ends this painter before the filters read the pixels directly.
            QPainter p(&input);
            p.drawImage(all, image);
        }
        QImage output(input.size(), input.format());
        output.setDevicePixelRatio(scale);
        if (blur) {
            const int kernel = int(blurKernelSize(radius, scale));
            // Three box blurs come close to a Gaussian. The buffers swap roles after each one, and
            // the odd count leaves the result in output.
            boxConvolve(input, output, kernel);
            boxConvolve(output, input, kernel);
            boxConvolve(input, output, kernel);
        }
        if (saturation) {
            // The filter reads the buffer with the latest pixels and writes the other one, which
            // is then the effect.
            if (blur) {
                saturate(output, input, saturationDeltaFactor);
                effect = input;
            } else {
                saturate(input, output, saturationDeltaFactor);
                effect = output;
            }
        } else {
            effect = output;
        }
    }
    QImage result = surface(size, scale);
    QPainter p(&result);
    // The original lies underneath, so it shows where the mask makes the effect transparent.
    p.drawImage(all, image);
    if (!effect.isNull()) {
        if (mask) {
            QImage masked = effect;
            QPainter mp(&masked);
            // Keeps the effect in proportion to the mask's alpha; the mask's colours play no part.
            mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            mp.drawImage(all, *mask);
            mp.end();
            p.drawImage(all, masked);
        } else {
            p.drawImage(all, effect);
        }
    }
    // The tint covers the whole image, including what the mask left out.
    if (tint)
        p.fillRect(all, *tint);
    return result;
}

QImage BHBEffects::imageWithView(QWidget *view)
{
    const double scale = PhoneScreen::scale();
    QImage snapshot = surface(view->size(), scale);
    view->render(&snapshot, QPoint(), QRegion(), QWidget::DrawChildren);
    QColor tint = QColor::fromRgbF(0.95, 0.95, 0.95);
    tint.setAlphaF(0.78);
    // Factor 1.0 skips the saturation step. Over opaque parts the tint leaves 22 percent of the
    // blurred view showing.
    return applyBlur(snapshot, 15, tint, 1.0);
}
