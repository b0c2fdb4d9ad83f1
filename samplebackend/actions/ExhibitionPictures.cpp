/*
 * Draws sample pictures from nothing but a path. The entry point splits the path into a kind and a
 * number, hands a path it does not know on to the service pictures, and otherwise gives one of
 * three painters to the PNG cache. Each painter fills an image of fixed size from back to front
 * and varies it by the number; two of them finish with the same pavilion.
 */
#include "samplebackend/actions/ExhibitionPictures.h"
#include "samplebackend/actions/DrawnPictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "samplebackend/actions/ServicePictures.h"

namespace {
// Shapes only: drawing text needs a GUI application, and the back end runs without one.
QColor hue(int seed, int saturation, int value)
{
    // Steps of 47 degrees set neighbouring seeds well apart: 3 gives 141, 4 gives 188, 8 wraps
    // from 376 to 16. The seed must not be negative, or the remainder would be no valid hue.
    return QColor::fromHsv((seed * 47) % 360, saturation, value);
}

void drawPavilion(QPainter &p, const QRectF &r, const QColor &colour)
{
    // A hall with an arched roof and columns, standing on the bottom edge.
    QPainterPath roof;
    roof.moveTo(r.left(), r.top() + r.height() * 0.35);
    // The control point lies above the rectangle, but the curve goes only halfway to it: its peak
    // is at 0.5 * 0.35 - 0.5 * 0.2 = 0.075 of the height, still inside.
    roof.quadTo(r.center().x(), r.top() - r.height() * 0.2, r.right(), r.top() + r.height() * 0.35);
    roof.lineTo(r.left(), r.top() + r.height() * 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(roof);
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.08));
    const int columns = 5;
    // Five columns and the four gaps between them share the width equally, so each is a ninth of
    // it.
    const double w = r.width() / (columns * 2 - 1);
    for (int i = 0; i < columns; ++i)
        p.drawRect(QRectF(r.left() + i * 2 * w, r.top() + r.height() * 0.43, w, r.height() * 0.5));
    p.drawRect(QRectF(r.left() - w * 0.3, r.bottom() - r.height() * 0.07, r.width() + w * 0.6, r.height() * 0.07));
}

QImage exhibitionPicture(int id)
{
    QImage image(160, 160, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, hue(id, 110, 250));
    sky.setColorAt(1, hue(id + 3, 170, 200));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(118 - (id % 5) * 8, 36), 16, 16);
    drawPavilion(p, QRectF(24, 62, 112, 80), QColor(255, 255, 255, 225));
    return image;
}

QImage billboardPicture(int id)
{
    QImage image(640, 288, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 640, 288);
    g.setColorAt(0, hue(id * 3, 200, 235));
    g.setColorAt(1, hue(id * 3 + 2, 230, 150));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    // A skyline of halls and towers along the bottom.
    for (int i = 0; i < 12; ++i) {
        // Heights run from 60 to 169: for id 1, tower 0 gets 60 + 11 = 71 and tower 3 gets 60 +
        // 122 % 110 = 72.
        const int h = 60 + ((i * 37 + id * 11) % 110);
        p.setBrush(QColor(255, 255, 255, 40 + (i % 3) * 25));
        p.drawRect(QRectF(i * 56 - 10, 288 - h, 48, h));
    }
    drawPavilion(p, QRectF(200, 110, 240, 170), QColor(255, 255, 255, 235));
    p.setBrush(QColor(255, 240, 180, 200));
    p.drawEllipse(QPointF(90 + id * 70, 70), 34, 34);
    return image;
}

QImage rewardPicture(int id)
{
    QImage image(540, 700, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 700);
    g.setColorAt(0, QColor(236, 64, 52));
    g.setColorAt(1, QColor(176, 22, 30));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    // A gift box with a ribbon, and confetti around it.
    p.setBrush(QColor(255, 206, 84));
    p.drawRoundedRect(QRectF(130, 300, 280, 230), 12, 12);
    p.setBrush(QColor(255, 226, 130));
    p.drawRoundedRect(QRectF(110, 250, 320, 70), 12, 12);
    p.setBrush(QColor(214, 40, 40));
    p.drawRect(QRectF(250, 250, 40, 280));
    p.drawEllipse(QRectF(200, 190, 70, 60));
    p.drawEllipse(QRectF(270, 190, 70, 60));
    for (int i = 0; i < 40; ++i) {
        p.setBrush(hue(i * 5 + id, 160, 255));
        // Even pieces fall between y 20 and 199, odd ones 540 lower, which keeps the box itself
        // clear; what lands below 700 is clipped.
        p.drawEllipse(QPointF((i * 97) % 520 + 10, (i * 53) % 180 + 20 + (i % 2) * 540), 6, 6);
    }
    return image;
}

} // namespace

QByteArray ExhibitionPictures::png(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral("^(exh|bb|reward)/(\\d{1,6})\\.png$"));
    // At most six digits are let through, so the number always fits an int, even after the
    // painters multiply it.
    const QRegularExpressionMatch m = pattern.match(path);
    if (!m.hasMatch())
        return ServicePictures::png(path);
    const int id = m.captured(2).toInt();
    const QString kind = m.captured(1);
    // The lambda holds references to locals, so it may run only before this function returns.
    return DrawnPictures::cachedPng(path, [&] {
        return kind == QLatin1String("exh") ? exhibitionPicture(id)
               : kind == QLatin1String("bb") ? billboardPicture(id)
                                             : rewardPicture(id);
    });
}
