#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

// Image helpers of the screens; each returns a new image and keeps nothing.
namespace UIImageExt {

// Downloaded pictures larger than this many bytes are held 640 pixels wide.
constexpr qint64 kCompressThresholdBytes = 4196351;
constexpr int kCompressedWidth = 640;

// The image redrawn 640 wide, its height kept in proportion (single-precision arithmetic).
QImage compressImageWith(const QImage &image);
// Decodes downloaded data: above the threshold (and not a GIF) the picture is shrunk, then
// the orientation the data records is applied. Null for data that is no picture or past
// the picture limits (platform/PictureLimits.h).
QImage decodeDownloadedImage(const QByteArray &data);
// Scaled to fill the target, centred and cropped to it. Null when there is nothing to draw.
QImage imageByScalingAndCroppingForSize(const QImage &image, const QSize &target);
// The image written as a file's bytes ("PNG", "JPEG" ...); quality -1 is the format's default.
QByteArray encoded(const QImage &image, const char *format, int quality = -1);

} // namespace UIImageExt

namespace UIImageFixOrientation {
// How the picture's pixels are stored relative to upright.
enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };
QImage fixOrientation(const QImage &image, Orientation orientation);
} // namespace UIImageFixOrientation

namespace UIImageCut {
// The square of the shorter side.
QSize sizeFromImage(const QImage &image);
// The whole image squeezed into that square through a circular clip, transparent outside.
QImage roundImage(const QImage &image, qreal scale = 1.0);
// A rectangle in pixels, cut to the image; null when it lies outside.
QImage cutWithFrame(const QImage &image, const QRect &frame);
} // namespace UIImageCut
