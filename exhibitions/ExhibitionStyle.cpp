/*
 * Supplies the shared fonts, stock pictures and status texts. A picture is looked up in the cache,
 * then in the app's resources, and only then drawn by code for the four names that have a drawing;
 * whatever results is cached for the rest of the run. The drawings share one canvas helper, so
 * they are all made at double density and their coordinates are logical units. The cache has no
 * lock, so pictures must be asked for from one thread at a time.
 */
#include "exhibitions/ExhibitionStyle.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "platform/widgets/Resources.h"

namespace {
QImage canvas(int w, int h)
{
    // A 70 by 70 picture gets 140 by 140 pixels; with the ratio set to 2, painters still work in
    // 70 by 70 units.
    QImage image(w * 2, h * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted.
    image.fill(Qt::transparent);
    return image;
}

// Grey frame with a small landscape: what a picture shows until it has loaded.
QImage drawnPlaceholder(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, w, h), QColor(230, 230, 230));
    // The shorter side sets the scale, so the drawing fits wide pictures too: 70 by 70 gives s =
    // 28 and hills from x = 7 to 63, while 320 by 144 gives 57.6 and 102.4 to 217.6.
    const double s = std::min(w, h) * 0.4;
    const QPointF c(w / 2.0, h / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    QPainterPath hills;
    hills.moveTo(c.x() - s, c.y() + s / 2);
    hills.lineTo(c.x() - s / 3, c.y() - s / 3);
    hills.lineTo(c.x() + s / 6, c.y() + s / 6);
    hills.lineTo(c.x() + s / 2, c.y() - s / 6);
    hills.lineTo(c.x() + s, c.y() + s / 2);
    hills.closeSubpath();
    p.drawPath(hills);
    p.drawEllipse(QPointF(c.x() + s / 2, c.y() - s / 2), s / 6, s / 6);
    return image;
}

QImage drawnTopButton(bool highlighted)
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.setBrush(highlighted ? QColor(220, 220, 220, 240) : QColor(255, 255, 255, 230));
    p.drawEllipse(QRectF(2, 2, 36, 36));
    p.setPen(QPen(ExhibitionStyle::kSecondaryText, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(12, 13), QPointF(28, 13));
    p.drawPolyline(QPolygonF({QPointF(13, 25), QPointF(20, 18), QPointF(27, 25)}));
    p.drawLine(QPointF(20, 18), QPointF(20, 30));
    return image;
}
} // namespace

QFont ExhibitionStyle::systemFont(int points)
{
    // The size is set in pixels despite the parameter's name, so the text does not grow with the
    // screen's reported DPI as a point size would.
    QFont font;
    font.setPixelSize(points);
    return font;
}

QFont ExhibitionStyle::arialFont(int points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(points);
    return font;
}

QImage ExhibitionStyle::image(const QString &name)
{
    // Every row asks for its placeholder: look each name up once.
    static QHash<QString, QImage> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QImage found = Resources::image(name);
    if (found.isNull()) {
        if (name == QLatin1String("icon_image_default"))
            found = drawnPlaceholder(70, 70);
        else if (name == QLatin1String("icon_banner_default"))
            found = drawnPlaceholder(320, 144);
        else if (name == QLatin1String("icon_top"))
            found = drawnTopButton(false);
        else if (name == QLatin1String("icon_top_hl"))
            found = drawnTopButton(true);
    }
    // A name with neither file nor drawing is cached as a null image, so it stays null even if a
    // resource appears later.
    cache.insert(name, found);
    return found;
}

QString ExhibitionStatus::tabTitle(int status)
{
    switch (status) {
    case kEnded:
        return QStringLiteral("展后");
    case kComing:
        return QStringLiteral("展前");
    case kRunning:
        return QStringLiteral("展中");
    default:
        return {};
    }
}

bool ExhibitionStatus::isKnown(int status)
{
    // These are the same codes tabTitle has texts for; a new status has to be added in both
    // places.
    return status == kEnded || status == kComing || status == kRunning;
}
