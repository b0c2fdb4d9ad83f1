/*
 * Shows text with tappable runs and turns a tap into an event for the run under it. setModel finds
 * the links and passes them with the text to showText, which subclasses can also call with runs of
 * their own. Sizing follows the text in the label, while the static height works from a model
 * alone.
 */
#include "chat/IMChatTextBubbleView.h"

#include "chat/BubbleGeometry.h"
#include "chat/BubbleText.h"
#include "chat/BubbleTextLabel.h"
#include "chat/RobotManager.h"
#include "chat/RouterEvents.h"

IMChatTextBubbleView::IMChatTextBubbleView(QWidget *parent)
    : IMChatBaseBubbleView(parent)
    , m_textLabel(new BubbleTextLabel(this))
{
}

void IMChatTextBubbleView::setModel(const MessageModel &model)
{
    IMChatBaseBubbleView::setModel(model);
    showText(m_model.content, LinkDetector::links(m_model.content));
}

void IMChatTextBubbleView::showText(const QString &text, const QList<TextRun> &runs)
{
    m_textLabel->setText(text);
    m_textLabel->setRuns(runs);
    // Index -1 stands for no character, so a reused bubble starts its new text without a link
    // picked out.
    m_textLabel->highlightLinksWithIndex(-1);
}

QSizeF IMChatTextBubbleView::sizeThatFits() const
{
    // Measures the label's text and not m_model.content, so a subclass that shows something else
    // still gets a fitting bubble.
    return BubbleGeometry::textBubbleSize(BubbleText::measure(m_textLabel->text(), BubbleGeometry::kTextMaxWidth));
}

double IMChatTextBubbleView::heightForBubbleWithObject(const MessageModel &model)
{
    // There is no label to measure here, so the shown text is worked out from the message: robot
    // menus have their own. The text and maximum width must match those of sizeThatFits, or the
    // row gets the wrong height.
    RobotManager &robots = RobotManager::sharedInstance();
    const QString text = robots.isRobotMenuMessage(model.message) ? robots.getRobotMenuMessageContent(model.message)
                                                                   : model.content;
    return BubbleGeometry::textBubbleHeight(BubbleText::measure(text, BubbleGeometry::kTextMaxWidth));
}

void IMChatTextBubbleView::layoutContent()
{
    m_textLabel->setGeometry(contentFrame().toRect());
}

int IMChatTextBubbleView::characterIndexAtPoint(const QPointF &point) const
{
    if (!rect().contains(point.toPoint()))
        return -1;
    // The label expects its own coordinates: with the label at (15, 10), a tap at (40, 22) becomes
    // (25, 12).
    return m_textLabel->characterIndexAtPoint(point - m_textLabel->geometry().topLeft());
}

void IMChatTextBubbleView::bubbleViewPressed(const QPointF &point)
{
    const int index = characterIndexAtPoint(point);
    m_textLabel->highlightLinksWithIndex(-1);
    const QList<TextRun> runs = m_textLabel->runs();
    // The plain text event is sent just for text without runs. When there are runs, a tap beside
    // them sends nothing.
    if (runs.isEmpty()) {
        routeEvent(RouterEvents::textTap(), {{RouterEvents::textKey(), m_model.content}});
        return;
    }
    for (const TextRun &run : runs) {
        if (!run.contains(index))
            continue;
        if (run.kind == TextRun::Kind::Link)
            routeEvent(RouterEvents::textUrlTap(), {{RouterEvents::urlKey(), run.url}});
        else
            routeEvent(RouterEvents::menuTap(), {{RouterEvents::textKey(), run.text}});
        return;
    }
}
