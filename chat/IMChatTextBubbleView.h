#pragma once

#include "chat/IMChatBaseBubbleView.h"
#include "chat/LinkDetector.h"

class BubbleTextLabel;

// A text message: plain text, wrapped at 200 points at any character, with its web links
// tappable.
class IMChatTextBubbleView : public IMChatBaseBubbleView
{
public:
    explicit IMChatTextBubbleView(QWidget *parent = nullptr);

    void setModel(const MessageModel &model) override;
    QSizeF sizeThatFits() const override;
    static double heightForBubbleWithObject(const MessageModel &model);
    void bubbleViewPressed(const QPointF &point) override;

    BubbleTextLabel *textLabel() const { return m_textLabel; }
    // The character under a point of the bubble, or -1.
    int characterIndexAtPoint(const QPointF &point) const;

protected:
    void layoutContent() override;
    void showText(const QString &text, const QList<TextRun> &runs);

private:
    BubbleTextLabel *m_textLabel = nullptr;
};
