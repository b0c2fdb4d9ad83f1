/*
 * Builds the parts of a message row and places the delivery-state strip to the left of the bubble.
 * The constructor picks the bubble from the model's type and creates the strip only for sent
 * messages; nothing in this class creates either again, so later models given to setMessageModel
 * should match in both. Each new model or layout pass runs the base class's layout and then
 * layoutStatus, which needs the bubble's final geometry. The static height functions work from a
 * model alone, without a cell.
 */
#include "chat/IMChatViewCell.h"

#include <QLabel>
#include <QPushButton>

#include "chat/BubbleGeometry.h"
#include "chat/ChatStyle.h"
#include "chat/IMChatAudioBubbleView.h"
#include "chat/IMChatImageBubbleView.h"
#include "chat/IMChatLocationBubbleView.h"
#include "chat/IMChatTextBubbleView.h"
#include "chat/IMChatVideoBubbleView.h"
#include "chat/IMRobotChatTextBubbleView.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// Side of the square that the resend button and the spinner share, and the strip's width unless
// the read label is showing.
constexpr int kStatus = 20;
}

IMChatViewCell::IMChatViewCell(const MessageModel &model, const QString &reuseIdentifier, QWidget *parent)
    : IMChatViewCell(model, reuseIdentifier, Bubbles::Chat, parent)
{
}

IMChatViewCell::IMChatViewCell(const MessageModel &model, const QString &reuseIdentifier, Bubbles bubbles,
                               QWidget *parent)
    : IMChatViewBaseCell(model, reuseIdentifier, parent)
{
    headImageView()->setCornerRadius(3);
    setupSubviewsForMessageModel(model, bubbles);
}

void IMChatViewCell::setupSubviewsForMessageModel(const MessageModel &model, Bubbles bubbles)
{
    // For received messages the four status pointers stay null; layoutStatus tests m_activityView
    // before it touches the others.
    if (model.isSender) {
        m_activityView = new QWidget(contentView());
        m_activityView->resize(kStatus, kStatus);
        m_retryButton = new QPushButton(m_activityView);
        m_retryButton->setGeometry(0, 0, kStatus, kStatus);
        m_retryButton->setFlat(true);
        m_retryButton->setIcon(QIcon(QPixmap::fromImage(ChatStyle::image(QStringLiteral("messageSendFail")))));
        m_retryButton->setIconSize(QSize(kStatus, kStatus));
        m_retryButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        // The cell travels as a QObject pointer inside the event, so a handler has to cast it back
        // to reach the message.
        connect(m_retryButton, &QPushButton::clicked, this, [this] {
            RouterEvents::send(this, RouterEvents::resendButtonTap(),
                               {{RouterEvents::resendCellKey(), QVariant::fromValue(static_cast<QObject *>(this))}});
        });
        // The spinner covers the same square as the resend button, so layoutStatus has to set the
        // visibility of both.
        m_activity = new ActivityIndicator(ActivityIndicator::Style::Gray, m_activityView);
        m_activity->setGeometry(0, 0, kStatus, kStatus);
        m_hasRead = plainLabel(m_activityView, StringTable::text(QStringLiteral("hasRead")));
        m_hasRead->setAlignment(Qt::AlignCenter);
        m_hasRead->setFont(ChatStyle::systemFont(12));
        m_hasRead->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
        // Fixes the label's width to its text; layoutStatus reads that width to decide how far
        // left the strip starts.
        m_hasRead->adjustSize();
        m_hasRead->move(0, 0);
        m_activityView->hide();
    }
    setBubbleView(makeBubble(model, bubbles));
}

// The new bubble has no parent, so the caller must give it one or delete it. Only type 1 depends
// on the bubbles argument.
IMChatBaseBubbleView *IMChatViewCell::makeBubble(const MessageModel &model, Bubbles bubbles)
{
    switch (model.type) {
    case 1:
        return bubbles == Bubbles::Robot ? new IMRobotChatTextBubbleView : new IMChatTextBubbleView;
    case 2: return new IMChatImageBubbleView;
    case 3: return new IMChatVideoBubbleView;
    case 4: return new IMChatLocationBubbleView;
    case 5: return new IMChatAudioBubbleView;
    default: return nullptr;
    }
}

IMChatBaseBubbleView *IMChatViewCell::bubbleViewForMessageModel(const MessageModel &model)
{
    return makeBubble(model, Bubbles::Chat);
}

// Must cover the same types as makeBubble. Videos (3) share the image bubble's height.
double IMChatViewCell::bubbleViewHeightForMessageModel(const MessageModel &model)
{
    switch (model.type) {
    case 1: return IMChatTextBubbleView::heightForBubbleWithObject(model);
    case 2:
    case 3: return IMChatImageBubbleView::heightForBubbleWithObject(model);
    case 4: return IMChatLocationBubbleView::heightForBubbleWithObject(model);
    case 5: return IMChatAudioBubbleView::heightForBubbleWithObject(model);
    default: return BubbleGeometry::kNoBubbleHeight;
    }
}

double IMChatViewCell::tableViewHeightForRow(const MessageModel &model)
{
    // A nonzero messageType is also the condition under which setMessageModel fills in the
    // sender's name.
    return BubbleGeometry::rowHeight(bubbleViewHeightForMessageModel(model), model.isSender, model.messageType != 0);
}

void IMChatViewCell::setMessageModel(const MessageModel &model)
{
    IMChatViewBaseCell::setMessageModel(model);
    if (model.messageType != 0) {
        nameLabel()->setText(model.nickName);
        nameLabel()->setHidden(model.isSender);
    }
    layoutSubviews();
}

void IMChatViewCell::layoutSubviews()
{
    IMChatViewBaseCell::layoutSubviews();
    layoutStatus();
}

// Does nothing for received messages or for types without a bubble.
void IMChatViewCell::layoutStatus()
{
    if (!m_activityView || !bubbleView())
        return;
    const BubbleGeometry::StatusItems items =
        BubbleGeometry::statusItems(m_messageModel.status(), m_messageModel.message.isReadAcked);
    // Hidden first so that a status that leaves the container unchanged still loses an old read
    // label, and the width below falls back to kStatus.
    m_hasRead->hide();
    if (items.changesContainer) {
        m_activityView->setVisible(items.containerVisible);
        m_retryButton->setVisible(items.resendVisible);
        m_activity->setVisible(items.spinnerVisible);
        if (items.spinnerRunning)
            m_activity->startAnimating();
        else
            m_activity->stopAnimating();
        m_hasRead->setVisible(items.readLabelVisible);
    }
    // isVisibleTo ignores hidden ancestors, so the width is right before the row is on screen.
    // With the bubble at x 200, its centre at y 60 and a label 30 wide, the strip goes to x 165, y
    // 50; with the spinner it goes to x 175.
    const int width = m_hasRead->isVisibleTo(m_activityView) ? m_hasRead->width() : kStatus;
    const QRect bubble = bubbleView()->geometry();
    m_activityView->setGeometry(bubble.x() - width - 5, bubble.center().y() - kStatus / 2, width, kStatus);
}
