/*
 * Turns a robot's menu message into a text with one MenuItem run per choice, after the base bubble
 * has taken the model.
 */
#include "chat/IMRobotChatTextBubbleView.h"

#include "chat/RobotManager.h"

IMRobotChatTextBubbleView::IMRobotChatTextBubbleView(QWidget *parent)
    : IMChatTextBubbleView(parent)
{
}

void IMRobotChatTextBubbleView::setModel(const MessageModel &model)
{
    IMChatTextBubbleView::setModel(model);
    if (!RobotManager::sharedInstance().isRobotMenuMessage(model.message))
        return;
    const RobotMenu menu = RobotManager::menuOfExtension(model.message.ext);
    m_model.content = menu.content();
    QList<TextRun> runs;
    // Ranges pair with items by index, so there must be at least one per item, counted in the
    // string that content() returns.
    const QList<QPair<int, int>> ranges = menu.itemRanges();
    for (int i = 0; i < menu.items.size(); ++i) {
        TextRun run;
        run.kind = TextRun::Kind::MenuItem;
        run.start = ranges.at(i).first;
        run.length = ranges.at(i).second;
        run.text = menu.items.at(i);
        runs << run;
    }
    showText(m_model.content, runs);
}
