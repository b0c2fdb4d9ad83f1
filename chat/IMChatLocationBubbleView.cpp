/*
 * Paints a location preview over the bubble background and lays the address across its foot. The
 * bubble's width follows from the measured address, so measuring and drawing share one font
 * function and one set of text flags; changing either for just one of them would make the text
 * wrap differently from its measurement. The background and preview are painted by the bubble, and
 * the address by a child label, which Qt paints afterwards and so on top.
 */
#include "chat/IMChatLocationBubbleView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include "chat/BubbleGeometry.h"
#include "chat/ChatStyle.h"
#include "chat/RouterEvents.h"
#include "platform/widgets/PlainLabel.h"
#include "platform/widgets/Resources.h"

namespace {
QFont addressFont()
{
    return ChatStyle::systemFont(10);
}

// The bubble is sized on the address wrapped at any character, so the label wraps the same
// way; a word-wrapping label cuts an address without spaces, such as coordinates.
class AddressLabel : public QLabel
{
public:
    explicit AddressLabel(QWidget *parent)
        : QLabel(parent)
    {
        makePlain(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // QLabel's own painting is skipped, so the text colour comes from this pen and not from
        // the label's style sheet.
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Qt::white);
        painter.drawText(contentsRect(), IMChatLocationBubbleView::addressTextFlags(), text());
    }
};
} // namespace

IMChatLocationBubbleView::IMChatLocationBubbleView(QWidget *parent)
    : IMChatBaseBubbleView(parent)
    , m_addressLabel(new AddressLabel(this))
{
    m_addressLabel->setFont(addressFont());
    m_addressLabel->setWordWrap(true);
    m_addressLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_addressLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IMChatLocationBubbleView::setModel(const MessageModel &model)
{
    IMChatBaseBubbleView::setModel(model);
    m_addressLabel->setText(model.address);
}

int IMChatLocationBubbleView::addressTextFlags()
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
}

double IMChatLocationBubbleView::addressWidth(const QString &address)
{
    // A short address gives its one-line width. One wider than 130 wraps instead of widening the
    // bubble, and the measured height is discarded.
    return QFontMetricsF(addressFont()).boundingRect(QRectF(0, 0, 130, 25), addressTextFlags(), address).width();
}

QSizeF IMChatLocationBubbleView::sizeThatFits() const
{
    return BubbleGeometry::locationBubbleSize(addressWidth(m_model.address));
}

void IMChatLocationBubbleView::bubbleViewPressed(const QPointF &)
{
    routeEvent(RouterEvents::locationBubbleTap());
}

void IMChatLocationBubbleView::layoutContent()
{
    const QRectF preview = contentFrame();
    // The label is 25 high and starts 30 above the frame's bottom, leaving 5 below it and 5 at
    // each side. For a frame from y = 5 with a height of 100, it spans 75 to 100.
    m_addressLabel->setGeometry(QRectF(preview.x() + 5, preview.y() + preview.height() - 30, preview.width() - 10, 25)
                                    .toRect());
}

void IMChatLocationBubbleView::paintEvent(QPaintEvent *event)
{
    // The base call comes first so that the preview covers the background. Its painter is finished
    // on return, which matters because a widget takes one active painter at a time.
    IMChatBaseBubbleView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const StretchableImage preview{ChatStyle::image(QStringLiteral("chat_location_preview")),
                                   QMarginsF(10, 10, 10, 10)};
    if (!preview.isNull())
        preview.draw(painter, contentFrame());
}
