/*
 * Adds a centred play button to the picture bubble. The button takes its own clicks and sends the
 * video event, while a tap elsewhere still reaches the inherited handler and sends the picture
 * event.
 */
#include "chat/IMChatVideoBubbleView.h"

#include <QPushButton>

#include "chat/ChatStyle.h"
#include "chat/RouterEvents.h"

IMChatVideoBubbleView::IMChatVideoBubbleView(QWidget *parent)
    : IMChatImageBubbleView(parent)
    , m_videoPlayButton(new QPushButton(this))
{
    m_videoPlayButton->resize(50, 50);
    m_videoPlayButton->setFlat(true);
    m_videoPlayButton->setIcon(QIcon(QPixmap::fromImage(ChatStyle::image(QStringLiteral("chat_video_play")))));
    m_videoPlayButton->setIconSize(QSize(50, 50));
    m_videoPlayButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    connect(m_videoPlayButton, &QPushButton::clicked, this, [this] { routeEvent(RouterEvents::videoTap()); });
}

void IMChatVideoBubbleView::layoutContent()
{
    IMChatImageBubbleView::layoutContent();
    // Centred on the whole bubble: at a width of 120 the button starts at (120 - 50) / 2 = 35.
    m_videoPlayButton->move((width() - 50) / 2, (height() - 50) / 2);
    m_videoPlayButton->raise();
}
