/*
 * Provides what the message bubbles share: the stretched background, tap detection and the sending
 * of events. A subclass stores content in setModel, reports its size in sizeThatFits and places
 * its children in layoutContent, which runs on each resize and at the end of sizeToFit. setModel
 * does not resize, so a caller follows it with sizeToFit.
 */
#include "chat/IMChatBaseBubbleView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include "chat/BubbleGeometry.h"
#include "chat/ChatStyle.h"
#include "chat/RouterEvents.h"
#include "platform/widgets/Resources.h"

namespace {
// Caps as a stretchable picture's left and top cap widths: one point in between stretches.
StretchableImage background(bool isSender)
{
    const QImage image = ChatStyle::image(isSender ? QStringLiteral("chat_sender_bg") : QStringLiteral("chat_receiver_bg"));
    const QSizeF size = Resources::pointSize(image);
    // For a sender picture 50 points wide the right margin is 50 - 5 - 1 = 44, leaving one column
    // to stretch. qMax keeps the margin from going negative for a picture smaller than its caps.
    const double left = isSender ? 5 : 35, top = 35;
    return StretchableImage{image, QMarginsF(left, top, qMax(0.0, size.width() - left - 1),
                                              qMax(0.0, size.height() - top - 1))};
}
} // namespace

IMChatBaseBubbleView::IMChatBaseBubbleView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void IMChatBaseBubbleView::setModel(const MessageModel &model)
{
    m_model = model;
    update();
}

void IMChatBaseBubbleView::sizeToFit()
{
    const QSizeF size = sizeThatFits();
    resize(qCeil(size.width()), qCeil(size.height()));
    // Qt sends no resize event when the size is unchanged, so new content of the same size would
    // otherwise keep the old layout.
    layoutContent();
}

QRectF IMChatBaseBubbleView::contentFrame() const
{
    return BubbleGeometry::contentFrame(QSizeF(size()), m_model.isSender);
}

void IMChatBaseBubbleView::bubbleViewPressed(const QPointF &)
{
    routeEvent(RouterEvents::bubbleTap());
}

void IMChatBaseBubbleView::routeEvent(const QString &name, QVariantMap userInfo)
{
    // The model is inserted last and replaces an entry the caller may have put under the same key.
    userInfo.insert(RouterEvents::messageKey(), QVariant::fromValue(m_model));
    RouterEvents::send(this, name, userInfo);
}

void IMChatBaseBubbleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const StretchableImage back = background(m_model.isSender);
    if (!back.isNull())
        back.draw(painter, QRectF(rect()));
}

void IMChatBaseBubbleView::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

void IMChatBaseBubbleView::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag and cancels the tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void IMChatBaseBubbleView::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the bubble before letting go cancels the tap. The flag is cleared before
    // bubbleViewPressed runs, so one press gives at most one tap.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tapped)
        bubbleViewPressed(event->position());
}
