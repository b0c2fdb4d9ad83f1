/*
 * Shows a picture, taking the best source at hand in setModel and fitting it to the content frame.
 * The size comes from the model's stored size and not from the loaded picture, so the bubble's
 * measurements don't change when a download arrives.
 */
#include "chat/IMChatImageBubbleView.h"

#include "chat/BubbleGeometry.h"
#include "chat/ChatStyle.h"
#include "chat/RouterEvents.h"
#include "platform/widgets/ImageView.h"

IMChatImageBubbleView::IMChatImageBubbleView(QWidget *parent)
    : IMChatBaseBubbleView(parent)
    , m_imageView(new ImageView(this))
{
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
}

void IMChatImageBubbleView::setModel(const MessageModel &model)
{
    IMChatBaseBubbleView::setModel(model);
    // The sender's side prefers the full image and the receiver's the thumbnail, with the full
    // image as the fallback. A picture in memory returns early, so the remote address is used just
    // when both are null.
    QImage picture = model.isSender ? model.image : model.thumbnailImage;
    if (picture.isNull())
        picture = model.image;
    if (!picture.isNull()) {
        m_imageView->setImage(picture);
        return;
    }
    const QImage failed = ChatStyle::image(QStringLiteral("imageDownloadFail"));
    if (model.imageRemoteURL.isValid())
        m_imageView->setImageWithUrl(model.imageRemoteURL.toString(), failed);
    else
        m_imageView->setImage(failed);
}

QSizeF IMChatImageBubbleView::sizeThatFits() const
{
    return BubbleGeometry::imageBubbleSize(m_model.size);
}

double IMChatImageBubbleView::heightForBubbleWithObject(const MessageModel &model)
{
    // This must use the same model.size as sizeThatFits, or the row height and the bubble would
    // disagree.
    return BubbleGeometry::imageBubbleHeight(model.size);
}

void IMChatImageBubbleView::bubbleViewPressed(const QPointF &)
{
    routeEvent(RouterEvents::imageBubbleTap());
}

void IMChatImageBubbleView::layoutContent()
{
    m_imageView->setGeometry(contentFrame().toRect());
}
