/*
 * Answers a picture path with PNG bytes drawn in memory, so no image files are needed. png()
 * checks the path, hashes the name in it to a small seed and lets the prefix choose between
 * photo() and logo(). The seed alone sets the colours and the disc's position, and nothing random
 * enters, so a name keeps its look.
 */
#include "samplebackend/actions/ForumPictures.h"
#include "samplebackend/actions/DrawnPictures.h"

#include <QCryptographicHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>


namespace {
// Shapes only: drawing text needs a GUI application, and the back end runs without one.
QColor hue(uint seed, int saturation, int value)
{
    return QColor::fromHsv(int(seed % 360), saturation, value);
}

QImage photo(uint seed)
{
    QImage image(240, 180, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, hue(seed, 90, 250));
    sky.setColorAt(1, hue(seed + 40, 140, 210));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    // Stands of a hall seen from above: rows of coloured booths.
    for (int i = 0; i < 12; ++i) {
        // The step of 29 degrees gives neighbouring booths clearly different hues; hue() wraps the
        // sum at 360.
        p.setBrush(hue(seed * 7 + uint(i) * 29, 150, 235));
        // Four columns by three rows: i = 6 is column 2, row 1, so x = 124 and y = 78.
        p.drawRoundedRect(QRectF(16 + (i % 4) * 54, 30 + (i / 4) * 48, 44, 34), 4, 4);
    }
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(40 + seed % 160, 24), 12, 12);
    return image;
}

QImage logo(uint seed)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hue(seed, 170, 230));
    p.drawRoundedRect(QRectF(0, 0, 100, 100), 18, 18);
    p.setBrush(QColor(255, 255, 255, 220));
    // A speech bubble: the forum's mark.
    p.drawRoundedRect(QRectF(18, 22, 64, 44), 12, 12);
    const QPointF tail[3] = {QPointF(34, 62), QPointF(30, 80), QPointF(50, 64)};
    p.drawPolygon(tail, 3);
    p.setBrush(hue(seed, 170, 230));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(34 + i * 16, 44), 5, 5);
    return image;
}
} // namespace

QByteArray ForumPictures::png(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral("^(forum|forumtype)/([A-Za-z0-9_]{1,24})\\.png$"));
    const QRegularExpressionMatch m = pattern.match(path);
    if (!m.hasMatch())
        return {};
    return DrawnPictures::cachedPng(path, [&] {
        const QByteArray digest = QCryptographicHash::hash(m.captured(2).toUtf8(), QCryptographicHash::Md5);
        // Two digest bytes give a seed from 0 to 65535; bytes 1 and 2 make 258. The prefix isn't
        // hashed, so both kinds share a seed for one name.
        const uint seed = uint(uchar(digest[0])) << 8 | uint(uchar(digest[1]));
        return m.captured(1) == QLatin1String("forum") ? photo(seed) : logo(seed);
    });
}
