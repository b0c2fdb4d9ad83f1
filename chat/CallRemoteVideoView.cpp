/*
 * Shows a flat dark panel with one name label, which is placed again on each resize.
 */
#include "chat/CallRemoteVideoView.h"

#include <QLabel>

#include "chat/ChatStyle.h"
#include "platform/widgets/PlainLabel.h"

CallRemoteVideoView::CallRemoteVideoView(const QString &partnerName, QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass does not draw its style-sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("CallRemoteVideoView { background: rgb(28,30,36); }"));
    m_nameLabel = plainLabel(this);
    m_nameLabel->setText(partnerName);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setFont(ChatStyle::systemFont(18));
    m_nameLabel->setStyleSheet(QStringLiteral("color: rgb(150,156,170); background: transparent;"));
    // Taps go through to the call screen, which shows and hides its controls.
    m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CallRemoteVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A 30-pixel strip at mid-height with 10-pixel side margins: at 320 by 480 it is (10, 225,
    // 300, 30).
    m_nameLabel->setGeometry(10, height() / 2 - 15, width() - 20, 30);
}
