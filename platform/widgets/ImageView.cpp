/*
 * Paints one image by content mode, corner radius and background, and fills it from ImageLoader
 * when given an address. Each setter stores its value and asks for a repaint; paintEvent() works
 * the geometry out afresh. Loading goes through setImage() first, which cancels the running
 * request and raises the generation, so a completion can tell whether its picture is still wanted.
 */
#include "platform/widgets/ImageView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "platform/widgets/Resources.h"
#include "platform/widgets/ViewAnimation.h"

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
}

ImageView::~ImageView()
{
    // A cancelled request never runs its completion, so the caller's completed isn't called
    // either.
    if (m_request)
        ImageLoader::shared().cancel(m_request);
}

void ImageView::setImage(const QImage &image)
{
    ++m_generation;
    if (m_request) {
        ImageLoader::shared().cancel(m_request);
        m_request = 0;
    }
    m_url.clear();
    m_image = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void ImageView::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

void ImageView::sizeToFit()
{
    resize(Resources::pointSize(m_image).toSize());
}

void ImageView::setImageWithUrl(const QString &url, const QImage &placeholder, int options,
                                ImageLoader::Progress progress, ImageLoader::Completion completed)
{
    if (url.isNull())
        return;
    // Must come before the address is stored and the generation read, since it clears the one and
    // raises the other.
    setImage(placeholder);
    // An empty path loads nothing: the placeholder stays.
    if (!ImageLoader::namesAPicture(QUrl(url)))
        return;
    m_url = url;
    const int generation = m_generation;
    QPointer<ImageView> self(this);
    auto onDone = [self, generation, completed](const QImage &image, const QString &error, const QUrl &address) {
        // A load started at generation 4 finds 5 after another setImage() and leaves the picture
        // alone.
        if (self && self->m_generation == generation) {
            self->m_request = 0;
            if (!image.isNull()) {
                // Set directly: setImage() would clear the address and raise the generation.
                self->m_image = image;
                self->update();
            }
        }
        if (completed)
            completed(image, error, address);
    };
    const int id = ImageLoader::shared().load(QUrl(url), options, std::move(progress), onDone);
    // A picture in memory runs onDone inside load(), which then returns 0. Storing that 0 could
    // wipe the id of a newer load begun by completed.
    if (m_generation == generation && id)
        m_request = id;
}

void ImageView::setSharpScaling(bool sharp)
{
    m_sharp = sharp;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform, !m_sharp);
    ViewLook::applyTransform(this, p);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
    }
    // Filled before the null check, so a view without an image still shows its colour.
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    const QSizeF img = Resources::pointSize(m_image);
    const QRectF bounds(rect());
    QRectF target = bounds;
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A 100 by 50 image in a 200 by 200 view: fit gives 200 by 100 starting at y 50, fill
        // gives 400 by 200 starting at x -100.
        QSizeF s = img.scaled(bounds.size(), m_mode == ContentMode::ScaleAspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target = QRectF(bounds.center().x() - s.width() / 2, bounds.center().y() - s.height() / 2, s.width(), s.height());
        // setClipRect() replaces the clip in force, so with a radius it would undo the rounded
        // corners.
        if (m_mode == ContentMode::ScaleAspectFill && m_radius <= 0)
            p.setClipRect(bounds);
        break;
    }
    case ContentMode::Center:
        target = QRectF(bounds.center().x() - img.width() / 2, bounds.center().y() - img.height() / 2, img.width(), img.height());
        break;
    }
    p.drawImage(target, m_image);
}
