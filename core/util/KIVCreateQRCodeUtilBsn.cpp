/*
 * Makes coloured QR code images from text in three steps: a grey image with one pixel per module,
 * an enlargement without smoothing, and a recolouring that leaves the light parts transparent.
 * Each step turns a null image into a null image, so a failure anywhere reaches the caller as null
 * without further checks.
 */
#include "core/util/KIVCreateQRCodeUtilBsn.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <qrencode.h>

namespace {
constexpr double kMaxEdge = 32768;
} // namespace

const KIVCreateQRCodeUtilBsn &KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn()
{
    static const KIVCreateQRCodeUtilBsn util;
    return util;
}

QImage KIVCreateQRCodeUtilBsn::createQRForString(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    // Raw 8-bit data, so a text with a NUL in it is not cut short.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_H),
        QRcode_free);
    // The library returns null for empty data and for more bytes than the largest symbol holds at
    // this error correction level.
    if (!code)
        return QImage();
    const int modules = code->width;
    const int edge = modules + 2 * kQuietZone;
    QImage image(edge, edge, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < modules; ++y) {
        uchar *line = image.scanLine(y + kQuietZone) + kQuietZone;
        // The library stores one byte per module, row after row without gaps, and the lowest bit
        // marks a dark one. Image lines may be padded, so their start is asked for on every row.
        const unsigned char *row = code->data + y * modules;
        for (int x = 0; x < modules; ++x)
            line[x] = (row[x] & 1) ? 0 : 255;
    }
    return image;
}

QImage KIVCreateQRCodeUtilBsn::createNonInterpolatedUIImageFormCIImage(const QImage &image, double size) const
{
    if (image.isNull() || !(size > 0))
        return QImage();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    // The smaller ratio keeps the proportions and fits the result inside a square of the given
    // size.
    const double scale = std::min(size / w, size / h);
    // Checked as doubles, before the conversion to int could overflow.
    if (!(w * scale < kMaxEdge && h * scale < kMaxEdge))
        return QImage(); // no view is that large
    const int outW = int(w * scale);
    const int outH = int(h * scale);
    if (outW <= 0 || outH <= 0)
        return QImage();
    // Nearest module by pixel centre, as a drawing without interpolation samples it.
    std::vector<int> column(outW);
    // The source columns are the same for every row, so they are worked out once. Going from 3
    // modules to 7 pixels at scale 2.5, pixel 3 takes 3.5 / 2.5 = 1.4, column 1, and pixel 6 takes
    // 2.6, column 2. The minimum guards the last column against rounding.
    for (int x = 0; x < outW; ++x)
        column[x] = std::min(w - 1, int((x + 0.5) / scale));
    QImage out(outW, outH, QImage::Format_Grayscale8);
    if (out.isNull())
        return QImage(); // too large to hold
    for (int y = 0; y < outH; ++y) {
        const uchar *src = grey.constScanLine(std::min(h - 1, int((y + 0.5) / scale)));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < outW; ++x)
            dst[x] = src[column[x]];
    }
    return out;
}

QImage KIVCreateQRCodeUtilBsn::imageBlackToTransparent(const QImage &image, double red, double green,
                                                       double blue) const
{
    if (image.isNull())
        return QImage();
    // The components run from 0 to 255, not 0 to 1, and fractions are cut off.
    const QRgb colour = qRgba(int(red), int(green), int(blue), 255);
    // This format has an alpha channel and is not premultiplied, so the pixel words can be written
    // directly.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // The pixel as one word, red highest and the fourth byte 0xFF: light grey to white
            // is above 0x999998FF.
            const quint32 word = (quint32(qRed(p)) << 24) | (quint32(qGreen(p)) << 16) | (quint32(qBlue(p)) << 8) | 0xFFu;
            // Grey 0x99 gives 0x999999FF and turns transparent, while 0x98 stays below the limit
            // and takes the colour. Red weighs most because it is the highest byte.
            line[x] = word > 0x999998FFu ? (p & 0x00FFFFFFu) : colour;
        }
    }
    return out;
}

QImage KIVCreateQRCodeUtilBsn::colouredCode(const QString &text, double size, double red, double green,
                                            double blue) const
{
    // Recolouring comes last because the enlargement works in grey and would lose both colour and
    // transparency.
    return imageBlackToTransparent(createNonInterpolatedUIImageFormCIImage(createQRForString(text), size), red,
                                   green, blue);
}
