/*
 * Lays out, measures and hit-tests bubble text. measure() and characterIndexAt() both go through
 * layout(), so they agree on line breaks as long as they are given the same width.
 */
#include "chat/BubbleText.h"

#include <QTextLayout>
#include <QTextOption>

#include "chat/ChatStyle.h"

namespace {
// One character replaces one character, so indices in the displayed text match those in the
// original.
QString displayText(QString text)
{
    // A layout breaks lines only at the line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}
} // namespace

QFont BubbleText::font()
{
    return ChatStyle::systemFont(14);
}

void BubbleText::layout(QTextLayout &layout, double width)
{
    layout.setText(displayText(layout.text()));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

QSizeF BubbleText::measure(const QString &text, double maxWidth)
{
    QTextLayout textLayout(text);
    layout(textLayout, maxWidth);
    double width = 0, height = 0;
    for (int i = 0; i < textLayout.lineCount(); ++i) {
        const QTextLine line = textLayout.lineAt(i);
        width = qMax(width, line.naturalTextWidth());
        height += line.height();
    }
    // Rounding up, say 41.2 to 42, keeps a line from wrapping when it is laid out again at the
    // measured width; the cap stops it passing maxWidth.
    return QSizeF(qMin(std::ceil(width), maxWidth), height);
}

int BubbleText::characterIndexAt(const QString &text, double width, const QPointF &point)
{
    if (point.x() < 0 || point.y() < 0)
        return -1;
    QTextLayout textLayout(text);
    layout(textLayout, width);
    for (int i = 0; i < textLayout.lineCount(); ++i) {
        const QTextLine line = textLayout.lineAt(i);
        if (point.y() < line.y())
            return -1;
        if (point.y() >= line.y() + line.height())
            continue;
        // The empty space right of a short line belongs to no character.
        if (point.x() > line.naturalTextWidth())
            return -1;
        const int index = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        // The cursor may land just past the line's last character, which would name a character of
        // the next line or none.
        return index < line.textStart() + line.textLength() ? index : -1;
    }
    return -1;
}
