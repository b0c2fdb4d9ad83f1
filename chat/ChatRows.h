#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "chat/MessageModel.h"

struct ImMessage;
class Clock;

// One row of the chat screen's table: a time text or a message.
struct ChatRow
{
    QString time;                      // the time row's text
    std::optional<MessageModel> model; // set on message rows

    bool isTime() const { return !model.has_value(); }
    static ChatRow timeRow(const QString &text) { return ChatRow{text, std::nullopt}; }
    static ChatRow messageRow(const MessageModel &model) { return ChatRow{{}, model}; }
};

// Turns messages into rows: a time row whenever a message is more than 60 seconds from the
// last time row made. The formatter is the one owner of that last time; every caller
// formats through it, on the main thread.
class ChatRowFormatter
{
public:
    // Fills name and avatar of a fresh model.
    using Decorate = std::function<void(MessageModel &)>;

    explicit ChatRowFormatter(const Clock &clock);

    void setDecorate(Decorate decorate) { m_decorate = std::move(decorate); }
    // Forgets the last time row: the next message gets one.
    void clearTagDate() { m_tagDate.reset(); }
    void setTagDate(const QDateTime &date) { m_tagDate = date; }
    std::optional<QDateTime> tagDate() const { return m_tagDate; }

    QList<ChatRow> formatMessages(const QList<ImMessage> &messages);
    QList<ChatRow> formatMessage(const ImMessage &message);

private:
    const Clock &m_clock;
    Decorate m_decorate;
    std::optional<QDateTime> m_tagDate;
};

namespace ChatRows {
// The first message row with the id, or -1.
int indexOfMessage(const QList<ChatRow> &rows, const QString &messageId);
// The rows a delete of the message row takes away, highest first: the row itself and the
// time row above it when nothing else stays under that time row.
QList<int> rowsToDelete(const QList<ChatRow> &rows, int row);
// Puts an older page in front. The old first time row goes when the page already holds
// the same text. Returns how many rows were added.
int prependOlder(QList<ChatRow> &rows, const QList<ChatRow> &older);
} // namespace ChatRows
