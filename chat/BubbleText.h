#pragma once

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QTextLayout;

// How a text bubble lays out its text: system font 14, no extra line spacing, wrapped at
// any character. Measuring, drawing and hit-testing share this one layout.
namespace BubbleText {
QFont font();
// Lays the text out in lines of the given width; line breaks in the text are kept.
void layout(QTextLayout &layout, double width);
// The size the text takes at most maxWidth wide.
QSizeF measure(const QString &text, double maxWidth);
// The index of the character under the point (relative to the text's top left corner) when
// laid out the given width wide, or -1.
int characterIndexAt(const QString &text, double width, const QPointF &point);
} // namespace BubbleText
