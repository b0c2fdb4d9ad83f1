/*
 * Turns messages into table rows with time captions between them, and keeps the captions fitting
 * when rows are deleted or an older page is put in front. The formatter carries the time of its
 * last caption from one call to the next, so callers clear or set it before they format messages
 * out of sequence.
 */
#include "chat/ChatRows.h"

#include "chat/MessageModelManager.h"
#include "core/util/Clock.h"
#include "core/util/NSDateCategory.h"
#include "im/ImTypes.h"

namespace {
constexpr qint64 kTimeRowGapMs = 60 * 1000;
}

ChatRowFormatter::ChatRowFormatter(const Clock &clock)
    : m_clock(clock)
{
}

QList<ChatRow> ChatRowFormatter::formatMessages(const QList<ImMessage> &messages)
{
    QList<ChatRow> rows;
    for (const ImMessage &message : messages)
        rows += formatMessage(message);
    return rows;
}

QList<ChatRow> ChatRowFormatter::formatMessage(const ImMessage &message)
{
    QList<ChatRow> rows;
    const QDateTime date = NSDateCategory::dateWithTimeIntervalInMilliSecondSince1970(double(message.timestamp));
    // Measured from the last caption, not from the last message: messages at 0, 40 and 70 seconds
    // get captions at 0 and 70, while one at exactly 60 seconds would get none.
    if (!m_tagDate || qAbs(m_tagDate->msecsTo(date)) > kTimeRowGapMs) {
        rows << ChatRow::timeRow(NSDateCategory::formattedTime(date, m_clock));
        m_tagDate = date;
    }
    MessageModel model = MessageModelManager::modelWithMessage(message);
    if (m_decorate)
        m_decorate(model);
    rows << ChatRow::messageRow(model);
    return rows;
}

int ChatRows::indexOfMessage(const QList<ChatRow> &rows, const QString &messageId)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isTime() && rows.at(i).model->messageId() == messageId)
            return i;
    }
    return -1;
}

QList<int> ChatRows::rowsToDelete(const QList<ChatRow> &rows, int row)
{
    if (row < 0 || row >= rows.size() || rows.at(row).isTime())
        return {};
    QList<int> result{row};
    const bool timeAbove = row > 0 && rows.at(row - 1).isTime();
    const bool aloneBelow = row + 1 >= rows.size() || rows.at(row + 1).isTime();
    // With rows time, A, time, B, deleting row 1 gives 1 and 0; the higher index comes first so
    // that removing it does not shift the other.
    if (timeAbove && aloneBelow)
        result << row - 1;
    return result;
}

int ChatRows::prependOlder(QList<ChatRow> &rows, const QList<ChatRow> &older)
{
    if (!rows.isEmpty() && rows.first().isTime()) {
        for (auto it = older.crbegin(); it != older.crend(); ++it) {
            if (it->isTime() && it->time == rows.first().time) {
                rows.removeFirst();
                break;
            }
        }
    }
    rows = older + rows;
    return int(older.size());
}
