/*
 * Draws small sample pictures from a path and keeps the encoded PNG bytes for the life of the
 * process. png() checks the path against a fixed pattern, looks in its cache, and only on a miss
 * hands the number from the path to one of the four painters and encodes the result. The painters
 * take their positions and colours from their arguments alone, so a path gives the same picture
 * again after a restart. One mutex guards the cache and stays locked while drawing, so concurrent
 * callers wait for each other.
 */
#include "samplebackend/actions/ServicePictures.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "core/util/ImageExtend.h"

namespace {
// Shapes only: the back end runs without a GUI application, so no text is drawn.
QColor hue(int seed, int saturation, int value)
{
    // 53 shares no factor with 360, so neighbouring seeds land far apart on the colour wheel and
    // hues repeat only after 360 seeds: 1 gives 53, 2 gives 106, 7 gives 371 % 360 = 11.
    return QColor::fromHsv((seed * 53) % 360, saturation, value);
}

QImage floorPlan(int id)
{
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 238));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(30, 30, 540, 540));
    // Booth blocks between aisles; a few taken by larger stands.
    p.setPen(QPen(QColor(120, 120, 120), 1.5));
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col) {
            // The 36 booths get consecutive seeds from id * 7 on, and multiples of 5 are coloured,
            // so 7 or 8 booths stand out. For id 1 the first row has seeds 7 to 12, and only
            // column 3 (seed 10) is tinted.
            const int seed = id * 7 + row * 6 + col;
            p.setBrush(seed % 5 == 0 ? hue(id + row, 120, 235) : QColor(255, 255, 255));
            p.drawRect(QRectF(60 + col * 85, 60 + row * 85, 65, 60));
        }
    // Entrance and the "you are here" mark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(254, 88, 43));
    p.drawRect(QRectF(260, 562, 80, 16));
    // The mark has five possible places, 90 apart: id 7 gives 100 + 2 * 90 = 280.
    p.drawEllipse(QPointF(100 + (id % 5) * 90, 545), 9, 9);
    return image;
}

QImage routeMap(int id)
{
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(QColor(233, 240, 226));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 210, 240));
    p.drawEllipse(QRectF(-80 + id * 40, 380, 300, 260)); // a lake
    p.setPen(QPen(QColor(255, 255, 255), 22, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 150 + id * 30), QPointF(600, 210));
    p.drawLine(QPointF(200 + id * 20, 0), QPointF(260, 600));
    p.drawLine(QPointF(600, 420), QPointF(330, 0));
    // The route, from the metro station to the hall.
    p.setPen(QPen(QColor(254, 88, 43), 8, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(90, 520), QPointF(240, 380), QPointF(250, 210), QPointF(470, 150)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 200));
    p.drawEllipse(QPointF(90, 520), 16, 16);
    p.setBrush(QColor(254, 88, 43));
    QPainterPath pin;
    pin.addEllipse(QPointF(470, 120), 22, 22);
    pin.moveTo(452, 132);
    pin.lineTo(470, 170);
    pin.lineTo(488, 132);
    p.drawPath(pin);
    return image;
}

QImage logo(int id)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hue(id, 190, 220));
    switch (id % 4) {
    case 0:
        p.drawEllipse(QRectF(20, 20, 80, 80));
        break;
    case 1:
        p.drawRoundedRect(QRectF(22, 22, 76, 76), 16, 16);
        break;
    case 2:
        p.drawPolygon(QPolygonF({QPointF(60, 16), QPointF(104, 96), QPointF(16, 96)}));
        break;
    default:
        p.drawPolygon(QPolygonF({QPointF(60, 14), QPointF(106, 60), QPointF(60, 106), QPointF(14, 60)}));
        break;
    }
    p.setBrush(QColor(255, 255, 255, 220));
    // % and * bind equally and from the left, so the radius is 14 + (id % 3) * 3, that is 14, 17
    // or 20. With the four shapes this makes twelve outlines before they repeat.
    p.drawEllipse(QPointF(60, 62), 14 + id % 3 * 3, 14 + id % 3 * 3);
    return image;
}

QImage banner(int id, bool category)
{
    QImage image(640, 288, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 640, 288);
    g.setColorAt(0, hue(id * 5, category ? 120 : 170, 245));
    g.setColorAt(1, hue(id * 5 + 3, category ? 200 : 220, 170));
    // A new QImage holds undefined pixels. This fill covers the whole picture, which is why there
    // is no image.fill() here, and it has to precede the other shapes.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    if (category) {
        // Gears for the categories' banners.
        for (int i = 0; i < 3; ++i) {
            const QPointF c(150 + i * 170, 150 + (i % 2) * 30);
            p.setBrush(QColor(255, 255, 255, 90 + i * 50));
            p.drawEllipse(c, 60 - i * 8, 60 - i * 8);
            p.setBrush(hue(id * 5 + i, 150, 200));
            p.drawEllipse(c, 22, 22);
        }
    } else {
        // Stands and visitors in a hall.
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor(255, 255, 255, 120 + (i % 3) * 40));
            p.drawRect(QRectF(20 + i * 105, 120 + (i % 2) * 20, 80, 110));
        }
        for (int i = 0; i < 14; ++i) {
            p.setBrush(hue(i + id, 120, 110));
            p.drawEllipse(QPointF(30 + i * 44, 258), 8, 8);
            p.drawRect(QRectF(24 + i * 44, 266, 12, 22));
        }
    }
    return image;
}
} // namespace

QByteArray ServicePictures::png(const QString &path)
{
    // At most seven digits are accepted, so the toInt() below cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^(layout|guide|logo|carousel|cbb)/(\\d{1,7})\\.png$"));
    const QRegularExpressionMatch m = pattern.match(path);
    if (!m.hasMatch())
        return {};
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    // Locked before the lookup and held until after the insert, so two threads asking for the same
    // new path do not both draw it. The key is the whole path: "logo/7.png" and "logo/07.png" are
    // two entries with the same picture.
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(path); it != cache.constEnd())
        return *it;
    const int id = m.captured(2).toInt();
    const QString kind = m.captured(1);
    QImage image;
    if (kind == QLatin1String("layout"))
        image = floorPlan(id);
    else if (kind == QLatin1String("guide"))
        image = routeMap(id);
    else if (kind == QLatin1String("logo"))
        image = logo(id);
    else
        image = banner(id, kind == QLatin1String("cbb"));
    const QByteArray bytes = UIImageExt::encoded(image, "PNG");
    cache.insert(path, bytes);
    return bytes;
}
