/*
 * Declares the picture bubble, which the video bubble extends by inheriting its model handling and
 * sizing and adding to its layout.
 */
#pragma once

#include "chat/IMChatBaseBubbleView.h"

class ImageView;

// A picture message: the picture with its longer side 120 points.
class IMChatImageBubbleView : public IMChatBaseBubbleView
{
public:
    explicit IMChatImageBubbleView(QWidget *parent = nullptr);

    void setModel(const MessageModel &model) override;
    QSizeF sizeThatFits() const override;
    static double heightForBubbleWithObject(const MessageModel &model);
    void bubbleViewPressed(const QPointF &point) override;

    ImageView *imageView() const { return m_imageView; }

protected:
    // An override must call this one, since it is what gives the picture its geometry.
    void layoutContent() override;

private:
    ImageView *m_imageView = nullptr;
};
