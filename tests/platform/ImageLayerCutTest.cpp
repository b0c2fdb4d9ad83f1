/*
 * Renders a small widget tree into an image and checks the image's size, its transparency and the
 * null view's result.
 */
#include "platform/widgets/ImageLayerCut.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ImageLayerCut, ViewAtItsSizeTransparentWhereNothingIsDrawn)
{
    QWidget view;
    view.resize(40, 30);
    QWidget child(&view);
    child.setGeometry(10, 10, 10, 10);
    child.setAutoFillBackground(true);
    QPalette palette = child.palette();
    palette.setColor(QPalette::Window, Qt::red);
    child.setPalette(palette);

    const QImage image = ImageLayerCut::cutFromView(&view);
    ASSERT_EQ(image.size(), QSize(40, 30) * view.devicePixelRatioF());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // At a ratio of 1, (15, 15) falls in the child, which covers 10 to 19 on both axes.
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_TRUE(ImageLayerCut::cutFromView(nullptr).isNull());
}

} // namespace
