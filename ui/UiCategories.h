#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>

#include "platform/widgets/Resources.h"

class ImageView;
class ViewController;
class QWidget;

// Small helpers for views, images and colours that the screens share.
namespace UiCategories {
// Shows the placeholder and loads the address with retry of failed addresses and low
// priority; a null address does nothing at all.
void imageWithUrlStr(ImageView *view, const QString &url, const QImage &placeholder,
                     std::function<void(qint64, qint64)> progress = {},
                     std::function<void(const QImage &, const QString &error)> completed = {});

// Saves to the photo album; exactly one callback runs (a missing one is skipped).
void savedPhotosAlbum(const QImage &image, std::function<void()> completion, std::function<void()> failure);

// The named image with a left cap of half its width and a top cap of half its height.
StretchableImage resizeWithImageName(const QString &name);
// "_ip5" for a 568-point screen, "_ip6" for 667, "_ip6p" for 736 or 414; the plain name
// when no such image exists.
QImage deviceImageNamed(const QString &name);

// Six hexadecimal digits, two each for red, green and blue; invalid text gives black.
QColor colorWithHexColorString(const QString &hex, double alpha = 1.0);
QImage imageFromContextWithColor(const QColor &colour, const QSizeF &size = QSizeF(1, 1));
QImage imageWithTintColor(const QImage &image, const QColor &tint,
                          QPainter::CompositionMode mode = QPainter::CompositionMode_DestinationIn);
QImage imageWithGradientTintColor(const QImage &image, const QColor &tint);

// Where a mark of size (w, h) goes on an image of size (W, H): direction 0 top left,
// 1 top right, 2 bottom left, 3 bottom right, 4 centre; the margin is always added.
QRectF rectWithRect(const QSizeF &image, const QSizeF &mark, int direction, const QPointF &margin);
QImage waterWithText(const QImage &image, const QString &text, int direction, const QColor &colour, double fontPoint,
                     const QPointF &margin);
QImage waterWithWaterImage(const QImage &image, const QImage &mark, int direction, const QSizeF &markSize,
                           const QPointF &margin);

// Corner radius of the view's drawing; 0 or less means half its width.
void setRadius(QWidget *view, double radius);

// A tap anywhere on the screen's view ends text editing (closes the keyboard).
void setupForDismissKeyboard(ViewController *controller);
} // namespace UiCategories
