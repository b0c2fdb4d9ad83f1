#pragma once

#include <QString>

#include "chat/MessageModel.h"
#include "chat/RouterEvents.h"
#include "platform/widgets/TableViewCell.h"

class IMChatBaseBubbleView;
class ImageView;
class QLabel;

// A message row: the sender's avatar, in groups the sender's name, and one bubble. A cell is
// built for one side and one kind (its reuse identifier says which) and later only gets new
// models. Router events from its bubble pass through it unchanged.
class IMChatViewBaseCell : public TableViewCell, public RouterResponder
{
public:
    IMChatViewBaseCell(const MessageModel &model, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // "MessageCell" + "Sender"/"Receiver" + "Text", "Image", "Video", "Location" or "Audio".
    static QString cellIdentifierForMessageModel(const MessageModel &model);
    static double tableViewHeightForRow(const MessageModel &) { return 48; }

    virtual void setMessageModel(const MessageModel &model);
    const MessageModel &messageModel() const { return m_messageModel; }
    ImageView *headImageView() const { return m_headImageView; }
    QLabel *nameLabel() const { return m_nameLabel; }
    IMChatBaseBubbleView *bubbleView() const { return m_bubbleView; }

protected:
    void layoutSubviews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Adds the bubble made for the model (none for kinds without one).
    void setBubbleView(IMChatBaseBubbleView *bubble);

    MessageModel m_messageModel;

private:
    ImageView *m_headImageView = nullptr;
    QLabel *m_nameLabel = nullptr;
    IMChatBaseBubbleView *m_bubbleView = nullptr;
};
