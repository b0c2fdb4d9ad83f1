#pragma once

#include "chat/IMChatTextBubbleView.h"

// The text bubble of robot chats: a robot's menu shows its title and one tappable line per
// choice; other texts show as in the text bubble.
class IMRobotChatTextBubbleView : public IMChatTextBubbleView
{
public:
    explicit IMRobotChatTextBubbleView(QWidget *parent = nullptr);

    void setModel(const MessageModel &model) override;
};
