#pragma once

#include <QPoint>
#include <QTextLayout>

#include "chat/BubbleText.h"
#include "chat/BubbleTextLabel.h"
#include "chat/IMChatTextBubbleView.h"

// The middle of a character of the bubble's text, in the bubble's coordinates.
inline QPoint pointOfCharacter(IMChatTextBubbleView &bubble, int index)
{
    QTextLayout layout(bubble.textLabel()->text());
    BubbleText::layout(layout, bubble.textLabel()->width());
    const QTextLine line = layout.lineForTextPosition(index);
    const double x = (line.cursorToX(index) + line.cursorToX(index + 1)) / 2;
    return bubble.textLabel()->geometry().topLeft() + QPointF(x, line.y() + line.height() / 2).toPoint();
}
