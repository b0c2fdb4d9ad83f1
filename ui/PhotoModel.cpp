/*
 * Keeps the rules for one photo's data and lays out a grid of tappable thumbnails. A photo's saved
 * mark is stored under a key made from its address or its pixels, and both reading and writing go
 * through that key. The grid builds one image view per entry, tags it with its index and watches
 * its mouse events to report taps.
 */
#include "ui/PhotoModel.h"

#include <cmath>

#include <QCryptographicHash>
#include <QMouseEvent>

#include "core/util/CoreArchive.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"

QRectF PhotoModel::sourceFrame() const
{
    if (!sourceImageView)
        return {};
    QWidget *top = sourceImageView->window();
    return QRectF(sourceImageView->mapTo(top, QPoint(0, 0)), QSizeF(sourceImageView->size()));
}

QString PhotoModel::savedKey() const
{
    // The address comes first, so a photo that has one keeps the same key whether or not its image
    // is loaded.
    if (!image_HD_U.isEmpty())
        return QStringLiteral("photoSaved:") + image_HD_U;
    if (!image.isNull()) {
        // The hash covers the raw buffer, row padding included, so the same picture in another
        // pixel format gets another key.
        const QByteArray bits(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        return QStringLiteral("photoSaved:sha1:") + QCryptographicHash::hash(bits, QCryptographicHash::Sha1).toHex();
    }
    return {};
}

bool PhotoModel::read() const
{
    const QString key = savedKey();
    // A photo with neither address nor image has no key and reads as not saved.
    return !key.isEmpty() && CoreArchive::boolForKey(key);
}

void PhotoModel::save() const
{
    const QString key = savedKey();
    if (!key.isEmpty())
        CoreArchive::setBool(true, key);
}

QString PhotoModel::check(const QList<PhotoModelPtr> &models, PhotoBroswerVCType type)
{
    QString error;
    // Stops at the first bad entry. If that entry lacks both mid and source view, the source
    // view's message replaces the other. An empty list passes.
    for (const PhotoModelPtr &m : models) {
        if (!m || m->mid == 0)
            error = QStringLiteral("错误：请为每个相册模型对象传入唯一的mid标识，因为保存图片涉及缓存等需要唯一标识,且不能为0");
        if (type == PhotoBroswerVCTypeZoom && (!m || !m->sourceImageView))
            error = QStringLiteral("错误：当PhotoBroswerVCTypeZoom == type时，请传入源imageView控件,即需要传photoModel.sourceImageView属性。");
        if (!error.isEmpty())
            break;
    }
    return error;
}

QRectF PBExtend::frameWithW(double w, double h, const QPointF &c)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

PhotoCotentView::PhotoCotentView(QWidget *parent)
    : QWidget(parent)
{
}

void PhotoCotentView::setImages(const QVariantList &images)
{
    if (images.isEmpty())
        return;
    m_images = images;
    // A second call replaces the thumbnails rather than stacking a second set.
    qDeleteAll(m_thumbs);
    m_thumbs.clear();
    // The first entry decides how the whole list is read, so addresses and images must not be
    // mixed.
    const bool addresses = images.first().typeId() == QMetaType::QString;
    const QImage placeholder = Resources::image(QStringLiteral("icon_image_default"));
    for (int i = 0; i < images.size(); ++i) {
        auto *thumb = new ImageView(this);
        thumb->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        if (addresses)
            thumb->setImageWithUrl(images.at(i).toString(), placeholder);
        else
            thumb->setImage(images.at(i).value<QImage>());
        thumb->setProperty("tag", i);
        thumb->installEventFilter(this);
        thumb->show();
        m_thumbs << thumb;
    }
    // New thumbnails cause no resize of this view, so they are placed by hand; the handler ignores
    // its argument.
    resizeEvent(nullptr);
}

void PhotoCotentView::touchImage(int tag)
{
    if (m_click)
        m_click(tag);
}

void PhotoCotentView::setRowPitch(double pitch)
{
    m_rowPitch = pitch;
    resizeEvent(nullptr);
}

double PhotoCotentView::rowPitch() const
{
    return m_rowPitch > 0 ? m_rowPitch : height() / 3.0;
}

int PhotoCotentView::rowsHeight() const
{
    // Rounds up to whole rows: 7 thumbnails make 3. With width 300 and pitch 110 the height is 2 *
    // 110 + 100 = 320.
    const int rows = int((m_thumbs.size() + 2) / 3);
    return rows == 0 ? 0 : int(std::ceil((rows - 1) * rowPitch() + width() / 3.0));
}

void PhotoCotentView::resizeEvent(QResizeEvent *)
{
    const double W = width(), pitch = rowPitch();
    // Index 4 is column 1, row 1: at width 300 and pitch 110 it lies at (100, 110), 100 points
    // square.
    for (int i = 0; i < m_thumbs.size(); ++i)
        m_thumbs.at(i)->setGeometry(QRectF((i % 3) * W / 3, (i / 3) * pitch, W / 3, W / 3).toRect());
}

bool PhotoCotentView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // A release outside the thumbnail reports nothing, yet it is consumed like the press.
        if (w && w->rect().contains(e->position().toPoint()))
            touchImage(w->property("tag").toInt());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}
