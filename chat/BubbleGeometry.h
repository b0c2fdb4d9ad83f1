#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// Sizes and frames of message bubbles and rows, in points, without any view.
namespace BubbleGeometry {
constexpr double kArrowWidth = 5;
constexpr double kPadding = 8;
constexpr double kTextMaxWidth = 200;
constexpr double kPictureSide = 120;
constexpr double kAudioWidth = 81;
constexpr double kAudioHeight = 41;
constexpr double kLocationHeight = 111;
constexpr double kNoBubbleHeight = 40;

// Where a bubble's content lies: the arrow side is the avatar's side.
QRectF contentFrame(const QSizeF &bubble, bool isSender);

// Pictures (and videos): the longer side becomes 120; a size with a 0 counts as 120 by 120.
QSizeF pictureSize(const QSizeF &size);
QSizeF imageBubbleSize(const QSizeF &size);
// The row's height of a picture: only a wider-than-high picture is lower than 136.
double imageBubbleHeight(const QSizeF &size);

// A text measured at most 200 wide: 24 wider, 16 higher, at least 40 high.
QSizeF textBubbleSize(const QSizeF &textSize);
// The row's height of a text: 16 higher than the text, no minimum.
double textBubbleHeight(const QSizeF &textSize);

// Locations: the address is measured within 130 by 25.
QSizeF locationBubbleSize(double addressWidth);

// A message row: whole bubble height + 25, at least 70 for other people's messages in
// groups and chat rooms and 50 otherwise, plus 8.
double rowHeight(double bubbleHeight, bool isSender, bool inGroup);

// The delivery state beside the user's own bubble.
struct StatusItems
{
    bool changesContainer = true; // false: leave the container as it is
    bool containerVisible = false;
    bool spinnerVisible = false;
    bool spinnerRunning = false;
    bool resendVisible = false;
    bool readLabelVisible = false;
};
StatusItems statusItems(qint64 status, bool readAcked);
} // namespace BubbleGeometry
