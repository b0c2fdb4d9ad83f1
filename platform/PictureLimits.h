#pragma once

#include <QByteArray>
#include <QImage>

class QImageReader;

// Limits on pictures from outside (downloads, messages): a download longer than 10 MiB is
// cut off, and a picture is decoded only when its header claims at most 8192 pixels a side
// and 16 million pixels (64 MiB decoded); Qt's own allocation limit is set to the same, so
// a header claiming a vast picture allocates nothing.
namespace PictureLimits {
constexpr qint64 kMaxDownloadBytes = 10 * 1024 * 1024;
constexpr int kMaxSide = 8192;
constexpr qint64 kMaxPixels = 16 * 1024 * 1024;
constexpr int kAllocationLimitMb = 64;

// Whether the reader's picture, of `bytes` bytes of data, is within the limits.
bool allows(QImageReader &reader, qint64 bytes);
// The picture in the data; null for data that is no picture or past the limits.
QImage decode(const QByteArray &data);
} // namespace PictureLimits
