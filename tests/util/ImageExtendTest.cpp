/*
 * Checks image shrinking, cropping, turning and cutting, and the animations recorded on a layer.
 * Pictures are drawn in memory in plain colours, so a single pixel tells which part of the source
 * ended up where. The helpers at the top encode a picture as PNG, pad it to an exact byte count
 * and draw three bands. The layer tests look animations up by key to see which ones were replaced.
 */
#include "core/util/ImageExtend.h"
#include "core/util/LayerAnimation.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// PNG loses nothing, so colours can be compared exactly after decoding.
QByteArray png(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return data;
}

// Readers stop at the end of the picture; what follows only counts towards the size.
QByteArray paddedTo(QByteArray data, qint64 size)
{
    // The size must be at least the data's own length, because the padding is the difference.
    data.append(QByteArray(size - data.size(), '\0'));
    return data;
}

// Draws red, green and blue side by side, or stacked when vertical is false. The image is not
// cleared first, so the divided side must be a multiple of three for the bands to cover it: 300
// gives bands at 0, 100 and 200.
QImage threeBands(int w, int h, bool vertical)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        if (vertical)
            p.fillRect(QRect(i * w / 3, 0, w / 3, h), colours[i]);
        else
            p.fillRect(QRect(0, i * h / 3, w, h / 3), colours[i]);
    }
    return image;
}

TEST(ShrinkDownloads, RedrawnSixHundredFortyWide)
{
    // The width becomes 640 and the height follows: 333 * 640 / 1000 is 213.12, so 213. The last
    // case shows that a narrower picture is enlarged.
    const struct
    {
        QSize in;
        QSize out;
    } cases[] = {{{4000, 3000}, {640, 480}}, {{1000, 333}, {640, 213}}, {{320, 480}, {640, 960}}};
    for (const auto &c : cases)
        EXPECT_EQ(UIImageExt::compressImageWith(QImage(c.in, QImage::Format_RGB32)).size(), c.out) << c.in.width();
    EXPECT_TRUE(UIImageExt::compressImageWith(QImage()).isNull());
}

TEST(ShrinkDownloads, OnlyAboveTheByteThreshold)
{
    QImage picture(1280, 960, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray data = png(picture);
    // The limit itself still counts as small enough; one byte more triggers the redraw at 640
    // wide. The picture is identical in both calls, so only the byte count can make the
    // difference.
    const QImage kept = UIImageExt::decodeDownloadedImage(paddedTo(data, UIImageExt::kCompressThresholdBytes));
    EXPECT_EQ(kept.size(), QSize(1280, 960));
    const QImage shrunk = UIImageExt::decodeDownloadedImage(paddedTo(data, UIImageExt::kCompressThresholdBytes + 1));
    EXPECT_EQ(shrunk.size(), QSize(640, 480));
    EXPECT_EQ(shrunk.pixelColor(320, 240), QColor(Qt::darkCyan));
    EXPECT_TRUE(UIImageExt::decodeDownloadedImage("not a picture").isNull());
}

TEST(ScaleAndCrop, WideImageKeepsItsMiddle)
{
    // 300x200 to 120x120: drawn 180x120, moved 30 left, so 50..250 of the source remains.
    const QImage out = UIImageExt::imageByScalingAndCroppingForSize(threeBands(300, 200, true), QSize(120, 120));
    ASSERT_EQ(out.size(), QSize(120, 120));
    EXPECT_EQ(out.pixelColor(2, 60), QColor(Qt::red));
    // The scale is 0.6, so the band edges at 100 and 200 in the source land at (100 - 50) * 0.6 =
    // 30 and (200 - 50) * 0.6 = 90. Sampling three pixels to each side pins the edges and avoids
    // colours blended by the scaling.
    EXPECT_EQ(out.pixelColor(27, 60), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(33, 60), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(87, 60), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(93, 60), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(117, 60), QColor(Qt::blue));
}

TEST(ScaleAndCrop, TallImageMovesUpAndSameSizeIsUnchanged)
{
    // The same sum, turned: 200x300 is drawn 120x180 and moved up 30, so rows 50 to 250 of the
    // source remain, with the edges again at 30 and 90.
    const QImage out = UIImageExt::imageByScalingAndCroppingForSize(threeBands(200, 300, false), QSize(120, 120));
    EXPECT_EQ(out.pixelColor(60, 2), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(60, 60), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(60, 117), QColor(Qt::blue));

    const QImage square = threeBands(120, 120, true);
    const QImage same = UIImageExt::imageByScalingAndCroppingForSize(square, QSize(120, 120));
    // QImage equality also compares the pixel format, so the result is converted to the source's
    // format first.
    EXPECT_EQ(same.convertToFormat(QImage::Format_RGB32), square);
    EXPECT_TRUE(UIImageExt::imageByScalingAndCroppingForSize(QImage(), QSize(120, 120)).isNull());
}

TEST(FixOrientation, UprightCopies)
{
    // Two different pixels in a row are enough to tell the orientations apart: A is on the left, B
    // on the right.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0)); // A
    image.setPixel(1, 0, qRgb(0, 0, 255)); // B
    using O = UIImageFixOrientation::Orientation;
    const QRgb a = image.pixel(0, 0), b = image.pixel(1, 0);
    const auto up = UIImageFixOrientation::fixOrientation(image, O::Up);
    EXPECT_EQ(up, image);
    const auto mirrored = UIImageFixOrientation::fixOrientation(image, O::UpMirrored);
    EXPECT_EQ(mirrored.pixel(0, 0), b);
    // A half turn brings B to the front. In a single row this looks the same as mirroring.
    const auto down = UIImageFixOrientation::fixOrientation(image, O::Down);
    EXPECT_EQ(down.pixel(0, 0), b);
    const auto left = UIImageFixOrientation::fixOrientation(image, O::Left);
    // A quarter turn swaps width and height. Left turns counter-clockwise, so the right-hand B
    // ends on top; Right turns clockwise and puts A there.
    ASSERT_EQ(left.size(), QSize(1, 2));
    EXPECT_EQ(left.pixel(0, 0), b);
    const auto right = UIImageFixOrientation::fixOrientation(image, O::Right);
    EXPECT_EQ(right.pixel(0, 0), a);
}

TEST(Cut, RoundSquareAndFrame)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The square takes the shorter side, 100 of 200x100.
    EXPECT_EQ(UIImageCut::sizeFromImage(image), QSize(100, 100));
    const QImage round = UIImageCut::roundImage(image);
    ASSERT_EQ(round.size(), QSize(100, 100));
    // The corner lies outside the circle and must be fully transparent, while the centre keeps its
    // colour.
    EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
    EXPECT_EQ(round.pixelColor(50, 50), QColor(Qt::red));
    // The scale multiplies the pixels: 100 a side at 2.0 gives 200.
    EXPECT_EQ(UIImageCut::roundImage(image, 2.0).size(), QSize(200, 200));

    // The frame is clipped to the picture: x from 150 to 250 stops at 200 and y from 50 to 150
    // stops at 100, leaving 50x50. The next frame starts at 300, beyond the width, so nothing
    // remains.
    EXPECT_EQ(UIImageCut::cutWithFrame(image, QRect(150, 50, 100, 100)).size(), QSize(50, 50));
    EXPECT_TRUE(UIImageCut::cutWithFrame(image, QRect(300, 0, 10, 10)).isNull());
}

TEST(LayerTransition, SecondReplacesFirst)
{
    AnimationLayer layer;
    const auto first = CALayerTransition::transitionWithAnimType(layer, 4, 0, 1, 0.5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, "cube");
    EXPECT_EQ(first->subtype, "fromTop");
    EXPECT_EQ(first->timing, "easeIn");
    // The photo browser's call: a random effect, direction and curve for two seconds.
    const auto second = CALayerTransition::transitionWithAnimType(layer, 7, 4, 5, 2.0);
    ASSERT_TRUE(second);
    // Both transitions use the key "transition", so the second takes the first one's place and
    // does not add to it.
    EXPECT_EQ(layer.animationCount(), 1);
    EXPECT_EQ(layer.animationForKey("transition")->duration, 2.0);
    // The effect is picked at random, so only membership in the list can be checked.
    EXPECT_TRUE(QStringList({"rippleEffect", "suckEffect", "pageCurl", "oglFlip", "cube", "reveal", "pageUnCurl"})
                    .contains(second->type));
    EXPECT_TRUE(QStringList({"fromTop", "fromLeft", "fromBottom", "fromRight"}).contains(second->subtype));

    // Past the last row: nothing, and the layer keeps what it had.
    EXPECT_FALSE(CALayerTransition::transitionWithAnimType(layer, 8, 0, 0, 1.0));
    // Still 2.0 and not the 1.0 of the refused call.
    EXPECT_EQ(layer.animationForKey("transition")->duration, 2.0);
}

TEST(LayerAnim, ShakeAndTurn)
{
    AnimationLayer layer;
    const auto shake = CALayerAnim::anim_shake(layer, {-0.1, 0.1, 0}, 0.3, 2);
    EXPECT_EQ(shake.keyPath, "transform.rotation.z");
    EXPECT_EQ(layer.animationForKey("rotation")->values.size(), 3);
    // This first turn exists only to be replaced by the next one, which uses the same key.
    CALayerAnim::anim_revers(layer, 0, 1, false, 1, "easeIn");
    const auto turn = CALayerAnim::anim_revers(layer, 1, 0.5, true, 3, "easeIn");
    EXPECT_EQ(turn.keyPath, "transform.rotation.y");
    // One entry for "rotation" and one for "reversAnim", although three animations were added.
    EXPECT_EQ(layer.animationCount(), 2);
    EXPECT_TRUE(layer.animationForKey("reversAnim")->autoreverses);
    // The angle is given in units of pi, so 0.5 ends at half of pi, a quarter turn in radians.
    EXPECT_DOUBLE_EQ(layer.animationForKey("reversAnim")->values.last().toDouble(), 1.5707963267948966);
}

} // namespace
