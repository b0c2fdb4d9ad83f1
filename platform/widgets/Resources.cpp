/*
 * Finds files by name under one root folder, loads images with their pixel ratio and draws images
 * whose borders must not stretch. image() resolves the name with path(), then takes the copy read
 * ahead or has imageAt() read the file. StretchableImage keeps its caps in points, as pointSize()
 * gives them, and turns them into pixels only while drawing.
 */
#include "platform/widgets/Resources.h"

#include "platform/widgets/ImageWarmUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace {
// Empty means not settled yet: root() fills it on first use, and setRoot() with an empty text
// makes the next call search again.
QString g_root;

// A folder set in the environment wins without a check that it exists; the one beside the program
// counts only if it is a directory. The last choice is fixed when the program is built.
QString defaultRoot()
{
    const QString env = qEnvironmentVariable("EXH_RESOURCE_DIR");
    if (!env.isEmpty())
        return env;
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    return QStringLiteral(EXH_SOURCE_RESOURCE_DIR);
}

// A ".png" file is read by Qt's own PNG reader. Left to guess the format, the reader first
// loads every image-format plug-in (JPEG, TIFF, WebP, ...), which the start cannot afford
// before its first screen; a file that is no PNG inside still reads the guessing way.
QImage readFile(const QString &file)
{
    if (file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return QImage(file);
}
} // namespace

QString Resources::root()
{
    if (g_root.isEmpty())
        g_root = defaultRoot();
    return g_root;
}

void Resources::setRoot(const QString &folder)
{
    g_root = folder;
}

QString Resources::path(const QString &name)
{
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return {};
    const QDir dir(root());
    QStringList candidates{name};
    if (QFileInfo(name).suffix().isEmpty())
        candidates << name + QStringLiteral("@2x.png") << name + QStringLiteral(".png");
    else if (name.endsWith(QStringLiteral(".png")))
        candidates << name.chopped(4) + QStringLiteral("@2x.png");
    for (const QString &candidate : candidates) {
        const QString full = dir.filePath(candidate);
        if (QFileInfo(full).isFile())
            return full;
    }
    return {};
}

QImage Resources::image(const QString &name)
{
    const QString file = path(name);
    if (file.isEmpty())
        return {};
    // The images read ahead are looked up by full path, so the name has to be resolved first.
    if (std::optional<QImage> warmed = ImageWarmUp::take(file))
        return *warmed;
    return imageAt(file);
}

QImage Resources::imageAt(const QString &file)
{
    if (file.isEmpty())
        return {};
    QImage image = readFile(file);
    // The ratio comes from the file name alone: 74 pixels in an "@2x" file count as 37 points.
    if (!image.isNull() && file.contains(QStringLiteral("@2x.")))
        image.setDevicePixelRatio(2.0);
    return image;
}

QSizeF Resources::pointSize(const QImage &image)
{
    return QSizeF(image.size()) / image.devicePixelRatio();
}

// Cuts the source and the target at the caps and draws the pieces pair by pair. A 40 point image
// with caps of 19, drawn 100 wide from 0, is cut at 0, 19, 21, 40 and lands at 0, 19, 81, 100.
void StretchableImage::draw(QPainter &painter, const QRectF &target) const
{
    if (image.isNull())
        return;
    const double dpr = image.devicePixelRatio();
    const QSizeF pts = size();
    const double l = caps.left(), t = caps.top(), r = caps.right(), b = caps.bottom();
    // Nine pieces: corners keep their size, edges stretch one way, the centre both.
    const double sx[4] = {0, l, pts.width() - r, pts.width()};
    const double sy[4] = {0, t, pts.height() - b, pts.height()};
    const double tx[4] = {target.left(), target.left() + l, target.right() - r, target.right()};
    const double ty[4] = {target.top(), target.top() + t, target.bottom() - b, target.bottom()};
    // The source rectangles are already multiplied into pixels, so the copy they refer to has
    // ratio 1.
    QImage plain = image;
    plain.setDevicePixelRatio(1.0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QRectF src(sx[j] * dpr, sy[i] * dpr, (sx[j + 1] - sx[j]) * dpr, (sy[i + 1] - sy[i]) * dpr);
            const QRectF dst(tx[j], ty[i], tx[j + 1] - tx[j], ty[i + 1] - ty[i]);
            // Caps of zero leave empty pieces, and a target smaller than its two caps gives the
            // middle a negative size: 30 wide with caps of 19 makes -8. Such pieces are skipped.
            if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0)
                painter.drawImage(dst, plain, src);
        }
    }
}

// A 40 point side gets caps of 19. For sides under 2 points the result would be negative, so it is
// held at 0.
StretchableImage StretchableImage::centreStretch(const QImage &image)
{
    const QSizeF s = Resources::pointSize(image);
    const double h = qMax(0.0, s.height() / 2 - 1), w = qMax(0.0, s.width() / 2 - 1);
    return {image, QMarginsF(w, h, w, h)};
}

// A width of 37 gives caps of 18 and 18, a width of 40 gives 20 and 19.
StretchableImage StretchableImage::halfCaps(const QImage &image)
{
    const QSizeF s = Resources::pointSize(image);
    const double left = std::floor(s.width() / 2), top = std::floor(s.height() / 2);
    // The stretching column and row are the one point after the caps.
    return {image, QMarginsF(left, top, qMax(0.0, s.width() - left - 1), qMax(0.0, s.height() - top - 1))};
}
