#pragma once

#include "chat/IMChatImageBubbleView.h"

class QPushButton;

// A video message: its picture with a play button in the middle.
class IMChatVideoBubbleView : public IMChatImageBubbleView
{
public:
    explicit IMChatVideoBubbleView(QWidget *parent = nullptr);

    QPushButton *videoPlayButton() const { return m_videoPlayButton; }

protected:
    void layoutContent() override;

private:
    QPushButton *m_videoPlayButton = nullptr;
};
