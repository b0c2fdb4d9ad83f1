#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>

class QPainter;

// The application's image and sound files, found by their names as the screens use them
// ("icon_main_add", "images.bundle/tabbar_compose_left_button", "music.bundle/composer_open.wav").
namespace Resources {
// The folder the names are relative to: $EXH_RESOURCE_DIR, else the resources folder next to
// the program, else the source tree's.
QString root();
void setRoot(const QString &folder);
// Full path of an existing file, trying ".png" and "@2x.png" for names without an extension;
// empty when there is none.
QString path(const QString &name);
// The named image, read from its file each time (or taken once from what the launch read
// ahead, see ImageWarmUp.h); null when missing. "@2x" files carry device pixel ratio 2, so
// their size in points is half their pixels.
QImage image(const QString &name);
// The image in a file found by path(), read as image() reads it. Safe on any thread.
QImage imageAt(const QString &file);
// Size of an image in points.
QSizeF pointSize(const QImage &image);
} // namespace Resources

// An image with cap insets in points: only the middle stretches when drawn bigger.
struct StretchableImage
{
    QImage image;
    QMarginsF caps;

    bool isNull() const { return image.isNull(); }
    QSizeF size() const { return Resources::pointSize(image); }
    void draw(QPainter &painter, const QRectF &target) const;
    // Caps of half the size less one point on each side: a 2 x 2 point centre stretches.
    static StretchableImage centreStretch(const QImage &image);
    // Left cap of half the width and top cap of half the height, whole points.
    static StretchableImage halfCaps(const QImage &image);
};
