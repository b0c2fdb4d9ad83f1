/*
 * Checks the data length and the size claimed in the header before pixels are decoded, so an
 * oversized picture yields a null image from decode().
 */
#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>

namespace PictureLimits {

bool allows(QImageReader &reader, qint64 bytes)
{
    // Qt's limit is one setting for the process; pictures are decoded on several threads.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
        return true;
    }();
    Q_UNUSED(limited);
    if (bytes > kMaxDownloadBytes)
        return false;
    const QSize claimed = reader.size();
    // Multiplied in 64 bits: 8192 x 2048 is exactly 16,777,216 pixels and passes, 8192 x 2049 does
    // not; a picture whose size the reader cannot tell fails too.
    return claimed.isValid() && claimed.width() <= kMaxSide && claimed.height() <= kMaxSide
           && qint64(claimed.width()) * claimed.height() <= kMaxPixels;
}

QImage decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!allows(reader, data.size()))
        return {};
    return reader.read();
}

} // namespace PictureLimits
