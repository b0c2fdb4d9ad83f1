/*
 * Turns texts into QR images and reads them back with ZXing, so an independent reader judges the
 * result. The steps build on one another: text to an image with one pixel per module, then sharp
 * scaling, then recolouring, and colouredCode is held to the same readable result in one call.
 * Further tests pin down single steps on small hand-made images, a checkerboard for the scaler and
 * five chosen greys for the colour threshold. The tests share one generator object, reached by
 * reference through qr().
 */
#include "core/util/KIVCreateQRCodeUtilBsn.h"

#include <QPainter>

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

const KIVCreateQRCodeUtilBsn &qr()
{
    return KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn();
}

// The image as a person sees it: on a white page.
QString decode(const QImage &image)
{
    // Recoloured codes have transparent light modules, so the image is drawn over opaque white
    // before the change to grey; otherwise the reader would have no white to set the dark modules
    // against.
    QImage page(image.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter ends with this statement, so painting is complete before the page is
    // converted.
    QPainter(&page).drawImage(0, 0, image);
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // ImageView refers to the pixels without owning them, so grey must outlive the read. The row
    // length is passed because QImage pads rows to 4 bytes: a 33-pixel grey row takes 36.
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                         int(grey.bytesPerLine())),
        hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

// Neighbouring pixels differ, starting with black at (0, 0), so after scaling a change of colour
// marks a module's edge.
QImage checker(int edge)
{
    QImage image(edge, edge, QImage::Format_Grayscale8);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x)
            image.scanLine(y)[x] = (x + y) % 2 ? 255 : 0;
    return image;
}

TEST(QRCode, EveryImageDecodesBackToItsText)
{
    const QString texts[] = {
        QStringLiteral("hello"),
        // The shape of a person's code: an action, an id and an enciphered part.
        QStringLiteral("exh://qr?act=1&id=10086&p=U2FsdGVkX1+q8Yc3vL0n2k5Zl8Jw0b3xQ=="),
        QStringLiteral("张三的名片 · card 42"),
    };
    for (const QString &text : texts) {
        const QImage raw = qr().createQRForString(text);
        ASSERT_FALSE(raw.isNull());
        const QImage scaled = qr().createNonInterpolatedUIImageFormCIImage(raw, 280);
        const QImage coloured = qr().imageBlackToTransparent(scaled, 60, 74, 89);
        EXPECT_EQ(decode(scaled), text);
        EXPECT_EQ(decode(coloured), text);
        EXPECT_EQ(decode(qr().colouredCode(text, 195, 60, 74, 89)), text);
    }
}

TEST(QRCode, OneSquarePerModuleWithQuietZone)
{
    // Version 2 (25 modules) holds up to 14 bytes at level H; version 4 (33) up to 34.
    const QImage v2 = qr().createQRForString(QStringLiteral("hello world"));
    // 11 bytes fit version 2: 25 modules plus 4 light ones on both sides give 33.
    EXPECT_EQ(v2.size(), QSize(33, 33));
    const QImage v4 = qr().createQRForString(QStringLiteral("0123456789abcdefghijklmnopqrst"));
    // 30 bytes need version 4 here: 33 + 2 * 4 = 41.
    EXPECT_EQ(v4.size(), QSize(41, 41));
    // Top-left finder pattern starts right after the quiet zone.
    EXPECT_EQ(qGray(v2.pixel(3, 3)), 255);
    EXPECT_EQ(qGray(v2.pixel(4, 4)), 0);
}

TEST(QRCode, TooLongTextGivesNoImageAtAnyStep)
{
    const QImage raw = qr().createQRForString(QString(4000, QLatin1Char('x')));
    EXPECT_TRUE(raw.isNull());
    // Null in gives null out, so a caller can chain the steps and check just the last image.
    EXPECT_TRUE(qr().createNonInterpolatedUIImageFormCIImage(raw, 300).isNull());
    EXPECT_TRUE(qr().imageBlackToTransparent(QImage(), 60, 74, 89).isNull());
    // A size no view has, or none at all.
    const QImage code = qr().createQRForString(QStringLiteral("x"));
    EXPECT_TRUE(qr().createNonInterpolatedUIImageFormCIImage(code, 1e12).isNull());
    EXPECT_TRUE(qr().createNonInterpolatedUIImageFormCIImage(code, std::nan("")).isNull());
    EXPECT_TRUE(qr().createNonInterpolatedUIImageFormCIImage(code, 0).isNull());
}

TEST(QRCode, SharpScalingSizes)
{
    const struct
    {
        int edge;
        double size;
        // The result may miss the asked size: 335 for 41 modules is expected to give 334, while
        // 328 is exactly 8 pixels a module and stays. 25 to 10 covers shrinking.
        int expected;
    } cases[] = {{33, 295, 295}, {41, 335, 334}, {41, 328, 328}, {25, 10, 10}};
    for (const auto &c : cases) {
        const QImage scaled = qr().createNonInterpolatedUIImageFormCIImage(checker(c.edge), c.size);
        EXPECT_EQ(scaled.size(), QSize(c.expected, c.expected)) << c.edge << " to " << c.size;
        EXPECT_EQ(scaled.format(), QImage::Format_Grayscale8);
    }
}

TEST(QRCode, ScaledModulesHaveHardEdges)
{
    // 33 to 295: scale 8.94, so every module is a block of 8 or 9 pixels, nothing grey.
    const QImage scaled = qr().createNonInterpolatedUIImageFormCIImage(checker(33), 295);
    std::set<int> runs;
    int run = 1;
    for (int x = 1; x < scaled.width(); ++x) {
        const uchar a = scaled.constScanLine(0)[x - 1], b = scaled.constScanLine(0)[x];
        ASSERT_TRUE(b == 0 || b == 255);
        if (a == b) {
            ++run;
        } else {
            runs.insert(run);
            run = 1;
        }
    }
    // No colour change ends the last run, so it is added here. The sizes 8 and 9 fit the total: 31
    // * 9 + 2 * 8 = 295.
    runs.insert(run);
    EXPECT_EQ(runs, (std::set<int>{8, 9}));
}

TEST(QRCode, RecolouringThreshold)
{
    QImage image(5, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(153, 153, 153));
    // One channel a single step below 153 is enough to make the pixel dark; 153 in all three is
    // transparent.
    image.setPixel(3, 0, qRgb(153, 153, 152));
    image.setPixel(4, 0, qRgb(100, 100, 100));
    // The fraction is cut off, not rounded: 60.7 must come out as 60.
    const QImage out = qr().imageBlackToTransparent(image, 60.7, 74, 89);
    ASSERT_EQ(out.size(), image.size());
    const QRgb dark = qRgba(60, 74, 89, 255);
    EXPECT_EQ(out.pixel(0, 0), dark);
    EXPECT_EQ(qAlpha(out.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 0);
    EXPECT_EQ(out.pixel(3, 0), dark);
    EXPECT_EQ(out.pixel(4, 0), dark);
}

TEST(QRCode, CodePixelsAreExactlyTheColourOrTransparent)
{
    const QImage out = qr().colouredCode(QStringLiteral("ticket-2024-0001"), 200, 60, 74, 89);
    int dark = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ASSERT_EQ(p, qRgba(60, 74, 89, 255));
            ++dark;
        }
    // The loop alone would also pass for a wholly transparent or wholly dark image.
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, out.width() * out.height());
}

} // namespace
