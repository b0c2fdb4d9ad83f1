#pragma once

#include "chat/ChatViewController.h"

// The chat with a robot: every message sent is marked as meant for a robot, and rows show
// in robot cells, whose menus send the tapped choice.
class RobotChatViewController : public ChatViewController
{
public:
    explicit RobotChatViewController(const QString &chatter, QWidget *parent = nullptr);

    // {"im_robot_message": true} with the sender's "userInfo".
    static QVariantMap robotMessageExt();

protected:
    QVariantMap outgoingExt() const override;
    IMChatViewCell *newMessageCell(const MessageModel &model, const QString &identifier) const override;
};
