/*
 * Computes bubble sizes, content frames, row heights and status flags from plain numbers, keeping
 * no state. The bubble sizes add padding and, for pictures and locations, the arrow to the content
 * size, and contentFrame() takes the same margins off again. rowHeight() then turns a bubble's
 * height into that of its row.
 */
#include "chat/BubbleGeometry.h"

#include <QtMath>

QRectF BubbleGeometry::contentFrame(const QSizeF &bubble, bool isSender)
{
    // Content starts at 8 for the sender and at 13 otherwise; the width loses 21 either way.
    const double x = isSender ? kPadding : kPadding + kArrowWidth;
    return QRectF(x, kPadding, bubble.width() - 2 * kPadding - kArrowWidth, bubble.height() - 2 * kPadding);
}

QSizeF BubbleGeometry::pictureSize(const QSizeF &size)
{
    double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        w = h = kPictureSide;
    // 200 by 100 becomes 120 by 60, and 100 by 200 becomes 60 by 120. A square takes the second
    // branch and fills 120 by 120.
    if (w > h)
        return QSizeF(kPictureSide, h * kPictureSide / w);
    return QSizeF(w * kPictureSide / h, kPictureSide);
}

QSizeF BubbleGeometry::imageBubbleSize(const QSizeF &size)
{
    const QSizeF picture = pictureSize(size);
    if (picture.height() < kPictureSide)
        return QSizeF(kPictureSide + 2 * kPadding + kArrowWidth, picture.height() + 2 * kPadding);
    return QSizeF(picture.width() + 2 * kPadding + kArrowWidth, kPictureSide + 2 * kPadding);
}

double BubbleGeometry::imageBubbleHeight(const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    if (w > 0 && h > 0 && w > h)
        return h * kPictureSide / w + 2 * kPadding;
    return kPictureSide + 2 * kPadding;
}

QSizeF BubbleGeometry::textBubbleSize(const QSizeF &textSize)
{
    return QSizeF(textSize.width() + 24, qMax(textSize.height() + 2 * kPadding, 40.0));
}

double BubbleGeometry::textBubbleHeight(const QSizeF &textSize)
{
    return textSize.height() + 2 * kPadding;
}

QSizeF BubbleGeometry::locationBubbleSize(double addressWidth)
{
    return QSizeF(qMax(addressWidth, 95.0) + 2 * kPadding + kArrowWidth, kLocationHeight);
}

double BubbleGeometry::rowHeight(double bubbleHeight, bool isSender, bool inGroup)
{
    // A bubble 40.6 high gives 40 + 25 = 65, so its row is 73, or 78 for another person's message
    // in a group.
    const double height = std::floor(bubbleHeight) + 25;
    const double minimum = !isSender && inGroup ? 70 : 50;
    return qMax(height, minimum) + 8;
}

BubbleGeometry::StatusItems BubbleGeometry::statusItems(qint64 status, bool readAcked)
{
    StatusItems items;
    switch (status) {
    case 0: // pending
    case 3: // failed
        items.containerVisible = true;
        items.resendVisible = true;
        break;
    case 1: // delivering
        items.containerVisible = true;
        items.spinnerVisible = true;
        items.spinnerRunning = true;
        break;
    case 2: // delivered
        items.containerVisible = readAcked;
        items.readLabelVisible = readAcked;
        break;
    default:
        // An unknown status leaves the container's visibility alone, while the item flags stay
        // false.
        items.changesContainer = false;
        break;
    }
    return items;
}
