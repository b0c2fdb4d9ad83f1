/*
 * Decodes, resizes, crops, turns and encodes pictures, mostly by painting onto a fresh transparent
 * image. A download passes a limit check, is decoded, is shrunk if its data is large, and only
 * then gets its recorded orientation. The other helpers stand alone and can be called in any
 * order. Failure shows as a null image, or as empty bytes when encoding.
 */
#include "core/util/ImageExtend.h"

#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

QImage UIImageExt::compressImageWith(const QImage &image)
{
    if (image.isNull())
        return QImage();
    const float w = float(image.width());
    const float h = float(image.height());
    // A 1280 x 960 picture has a factor of 2 and so a new height of 480.
    const float hNew = h / (w / float(kCompressedWidth));
    // Written as a negated range so that a NaN is refused too. It also keeps the conversion to int
    // below in range and at least 1.
    if (!(hNew >= 1.0f && hNew < 32768.0f))
        return QImage(); // a sliver that no screen can hold at 640 wide
    const int outH = int(hNew);
    QImage out(kCompressedWidth, outH, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage(); // too large to hold
    out.fill(Qt::transparent);
    const float e = w / float(kCompressedWidth);
    const float f = h / hNew;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both factors agree except for float rounding. Dividing by the smaller one makes the picture
    // cover the whole canvas, leaving no transparent hairline at an edge.
    const QRectF area = e > f ? QRectF(0, 0, w / f, hNew) : QRectF(0, 0, kCompressedWidth, h / e);
    painter.drawImage(area, image);
    painter.end();
    return out;
}

QImage UIImageExt::decodeDownloadedImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The pixels must arrive as stored, because the orientation is applied by hand after
    // shrinking. A large 4000 x 3000 photo with a quarter turn becomes 640 x 480 and then 480 x
    // 640; turning it first would give another size.
    reader.setAutoTransform(false);
    // The limits are checked before read() so that a refused picture is never decoded by it.
    if (!PictureLimits::allows(reader, data.size()))
        return {};
    const bool gif = reader.format() == "gif";
    const QImageIOHandler::Transformations transformation = reader.transformation();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (!gif && data.size() > kCompressThresholdBytes)
        image = compressImageWith(image);
    QTransform turn;
    // The orientation is a set of bits: mirror and flip together are a half turn, and all three
    // bits are a turn of 270 degrees. The quarter turn is only noted here, since it has to be
    // applied after the mirror and the flip.
    if (transformation & QImageIOHandler::TransformationRotate90)
        turn.rotate(90);
    if (transformation & QImageIOHandler::TransformationMirror)
        image = image.mirrored(true, false);
    if (transformation & QImageIOHandler::TransformationFlip)
        image = image.mirrored(false, true);
    return turn.isIdentity() ? image : image.transformed(turn);
}

QImage UIImageExt::imageByScalingAndCroppingForSize(const QImage &image, const QSize &target)
{
    QImage out;
    if (!image.isNull() && !target.isEmpty())
        out = QImage(target, QImage::Format_ARGB32_Premultiplied);
    // One test covers a null source, an empty target and a canvas that could not be allocated.
    if (out.isNull()) {
        qWarning("could not scale image");
        return QImage();
    }
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.size() == target) {
        painter.drawImage(QPointF(0, 0), image);
        return out;
    }
    const qreal w = image.width();
    const qreal h = image.height();
    const qreal fw = target.width() / w;
    const qreal fh = target.height() / h;
    // The larger factor fills the target and lets the other side overhang. For 400 x 300 into 100
    // x 100 the factors are 0.25 and 0.333, so the picture is drawn about 133 x 100 with x at
    // about -16.7, cutting both sides equally.
    const qreal s = std::max(fw, fh);
    QPointF origin(0, 0);
    if (fw > fh)
        origin.setY((target.height() - h * s) / 2);
    else if (fw < fh)
        origin.setX((target.width() - w * s) / 2);
    painter.drawImage(QRectF(origin, QSizeF(w * s, h * s)), image);
    return out;
}

QImage UIImageFixOrientation::fixOrientation(const QImage &image, Orientation orientation)
{
    using O = Orientation;
    if (orientation == O::Up || image.isNull())
        return image;
    QTransform t;
    switch (orientation) {
    case O::Down:
    case O::DownMirrored:
        t.rotate(180);
        break;
    case O::Left:
    case O::LeftMirrored:
        t.rotate(-90);
        break;
    case O::Right:
    case O::RightMirrored:
        t.rotate(90);
        break;
    // UpMirrored needs no turn, only the mirror below.
    default:
        break;
    }
    // The mirror is drawn first, then the turn.
    const bool mirrored = orientation == O::UpMirrored || orientation == O::DownMirrored
                          || orientation == O::LeftMirrored || orientation == O::RightMirrored;
    const QImage flat = mirrored ? image.mirrored(true, false) : image;
    // A quarter turn swaps width and height in the result.
    return t.isIdentity() ? flat : flat.transformed(t);
}

QSize UIImageCut::sizeFromImage(const QImage &image)
{
    const int side = std::min(image.width(), image.height());
    return QSize(side, side);
}

QImage UIImageCut::roundImage(const QImage &image, qreal scale)
{
    const QSize side = sizeFromImage(image);
    if (side.isEmpty())
        return QImage();
    // The canvas is measured in device pixels while painting uses logical units: a 200 x 100 image
    // at scale 2 gives 200 x 200 pixels painted as 100 x 100. The ratio must therefore be set
    // before the painter is opened.
    QImage out(side * scale, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and those outside the circle are never painted, so they
    // must be cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(side)));
    painter.setClipPath(circle);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(side)), image);
    return out;
}

QImage UIImageCut::cutWithFrame(const QImage &image, const QRect &frame)
{
    // copy() would pad the parts outside the image, so the frame is cut first: (80, 80, 50, 50) on
    // a 100 x 100 image gives 20 x 20.
    const QRect inside = frame.intersected(image.rect());
    if (inside.isEmpty())
        return QImage();
    QImage out = image.copy(inside);
    // The frame counts pixels, so the result drops any ratio inherited from the source.
    out.setDevicePixelRatio(1.0);
    return out;
}

QByteArray UIImageExt::encoded(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or an unsupported format writes nothing, and the caller sees empty bytes.
    image.save(&buffer, format, quality);
    return bytes;
}
