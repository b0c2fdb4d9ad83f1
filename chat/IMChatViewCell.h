#pragma once

#include "chat/IMChatViewBaseCell.h"

class ActivityIndicator;
class QPushButton;

// The chat screen's message row: the bubble for the message's kind and, beside the user's
// own bubbles, the delivery state (spinner, resend button or read label).
class IMChatViewCell : public IMChatViewBaseCell
{
public:
    IMChatViewCell(const MessageModel &model, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // The bubble of a model's kind; none for kinds without one.
    static IMChatBaseBubbleView *bubbleViewForMessageModel(const MessageModel &model);
    static double bubbleViewHeightForMessageModel(const MessageModel &model);
    static double tableViewHeightForRow(const MessageModel &model);

    void setMessageModel(const MessageModel &model) override;

    QWidget *activityView() const { return m_activityView; }
    QPushButton *retryButton() const { return m_retryButton; }
    ActivityIndicator *activity() const { return m_activity; }
    QLabel *hasRead() const { return m_hasRead; }

protected:
    // Robot cells give their own bubble for texts.
    enum class Bubbles { Chat, Robot };
    IMChatViewCell(const MessageModel &model, const QString &reuseIdentifier, Bubbles bubbles, QWidget *parent);
    static IMChatBaseBubbleView *makeBubble(const MessageModel &model, Bubbles bubbles);
    void layoutSubviews() override;

private:
    void setupSubviewsForMessageModel(const MessageModel &model, Bubbles bubbles);
    void layoutStatus();

    QWidget *m_activityView = nullptr;
    QPushButton *m_retryButton = nullptr;
    ActivityIndicator *m_activity = nullptr;
    QLabel *m_hasRead = nullptr;
};
