// Pictures from outside are decoded only within the stated limits.
#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
// Encodes a real picture of the given size, so the accepted rows and the edited headers both start
// from a valid file.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small PNG whose header claims another size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A PNG has an 8-byte signature, then a 4-byte chunk length and a 4-byte type, so the width
    // starts at byte 16 and the height at 20, both big-endian.
    QByteArray bytes = png(1, 1);
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    return bytes;
}

QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // Finds the baseline frame header. After its two marker bytes come the length (2) and the
    // precision (1), so the height is at 5 and the width at 7, height first.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof >= 0) {
        qToBigEndian(height, bytes.data() + sof + 5);
        qToBigEndian(width, bytes.data() + sof + 7);
    }
    return bytes;
}
} // namespace

TEST(PictureLimits, DecodesOnlyWithinTheLimits)
{
    QByteArray padded = png(2, 2);
    // Fills up to exactly one byte over the cap; the front is still a whole 2 x 2 PNG, so only the
    // length speaks against it.
    padded.append(QByteArray(PictureLimits::kMaxDownloadBytes + 1 - padded.size(), '\0'));
    const struct
    {
        const char *what;
        QByteArray data;
        QSize expected; // invalid: refused
    } cases[] = {
        {"small picture", png(2, 3), QSize(2, 3)},
        {"longest side allowed", png(PictureLimits::kMaxSide, 1), QSize(PictureLimits::kMaxSide, 1)},
        {"side too long", png(PictureLimits::kMaxSide + 1, 1), QSize()},
        {"PNG header claiming 200000 x 200000", pngClaiming(200000, 200000), QSize()},
        {"PNG header claiming 5000 x 5000 (too many pixels)", pngClaiming(5000, 5000), QSize()},
        {"JPEG header claiming 65000 x 65000", jpegClaiming(65000, 65000), QSize()},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n garbage", 17), QSize()},
        {"past the byte cap", padded, QSize()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = PictureLimits::decode(c.data);
        // A null image's size is 0 x 0, which differs from the invalid QSize() in the table, so a
        // refusal is mapped first.
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.expected);
    }
}
