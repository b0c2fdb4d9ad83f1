// Time rows, deleting rows and older pages of the chat list; when reads are acknowledged.
#include "chat/ChatReadAcks.h"
#include "chat/ChatRows.h"
#include "core/util/Clock.h"
#include "im/ImTypes.h"

#include "ChatTestSupport.h"

namespace {
// The sender doubles as the conversation's chatter, as in a received single chat. The id is set by
// hand because shape() prints it.
ImMessage textAt(const QString &id, qint64 ms, const QString &from = QStringLiteral("1025"))
{
    ImMessage message = ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat,
                                        ImMessageBody::textBody(QStringLiteral("hi")));
    message.messageId = id;
    message.from = from;
    message.conversationChatter = from;
    message.timestamp = ms;
    return message;
}

// This writes a list as one word, T for a time row and the message id otherwise, so "TaTb" means
// that each message has its own time row. The model is read only for message rows.
QString shape(const QList<ChatRow> &rows)
{
    QString text;
    for (const ChatRow &row : rows)
        text += row.isTime() ? QStringLiteral("T") : row.model->messageId();
    return text;
}
} // namespace

// The clock is declared before the formatter because members are built in that order and the
// formatter is constructed from it. A fixed clock keeps the result independent of the day the test
// runs.
class ChatRowsTest : public ChatFixture
{
protected:
    TestClock clock{QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc())};
    ChatRowFormatter formatter{clock};
};

TEST_F(ChatRowsTest, TimeRowsSplitPastSixtySeconds)
{
    const qint64 t = 1700000000000;
    struct Case
    {
        const char *name;
        QList<qint64> times;
        QString shape;
    };
    // Exactly 60 s still shares a time row. In the third case c is only 40 s after b but 80 s
    // after the time row at t, so it gets a new one. The last case shows that the distance counts
    // in both directions.
    const Case cases[] = {
        {"60 s share", {t, t + 60000}, "Tab"},
        {"61 s split", {t, t + 61000}, "TaTb"},
        {"measured from the last time row", {t, t + 40000, t + 80000}, "TabTc"},
        {"older by more than 60 s", {t, t - 61000}, "TaTb"},
    };
    for (const Case &c : cases) {
        // The formatter remembers its last time row between calls. Without this reset the second
        // case would start at the same t as the first and lose its leading T.
        formatter.clearTagDate();
        QList<ImMessage> messages;
        for (int i = 0; i < c.times.size(); ++i)
            messages << textAt(QString(QChar('a' + i)), c.times.at(i));
        EXPECT_EQ(shape(formatter.formatMessages(messages)), c.shape) << c.name;
    }
    // Formatting one more after the list continues from the same last time row.
    formatter.clearTagDate();
    formatter.formatMessages({textAt("a", t)});
    EXPECT_EQ(shape(formatter.formatMessage(textAt("b", t + 30000))), "b");
}

TEST_F(ChatRowsTest, DeletingTheOnlyMessageUnderATimeRowTakesItToo)
{
    const QList<ChatRow> rows = {ChatRow::timeRow("10:00"), ChatRow::messageRow(MessageModel{}),
                                 ChatRow::messageRow(MessageModel{}), ChatRow::timeRow("10:05"),
                                 ChatRow::messageRow(MessageModel{})};
    // Rows 1 and 2 share the time row 0, so deleting either one leaves it in place. Row 4 is alone
    // under row 3, and the larger index comes first so that removing it does not shift the other.
    EXPECT_EQ(ChatRows::rowsToDelete(rows, 1), QList<int>{1});
    EXPECT_EQ(ChatRows::rowsToDelete(rows, 2), QList<int>{2});
    EXPECT_EQ(ChatRows::rowsToDelete(rows, 4), (QList<int>{4, 3}));
    // A time row cannot be deleted by itself, and an index past the end gives an empty list.
    EXPECT_TRUE(ChatRows::rowsToDelete(rows, 0).isEmpty());
    EXPECT_TRUE(ChatRows::rowsToDelete(rows, 9).isEmpty());
}

TEST_F(ChatRowsTest, OlderPageDropsARepeatedFirstTimeRow)
{
    QList<ChatRow> rows = {ChatRow::timeRow("2023-11-14 22:13"), ChatRow::messageRow(MessageModel{})};
    const QList<ChatRow> older = {ChatRow::timeRow("2023-11-14 22:10"), ChatRow::messageRow(MessageModel{}),
                                  ChatRow::timeRow("2023-11-14 22:13"), ChatRow::messageRow(MessageModel{})};
    // The result counts the four older rows. The old list began with the same 22:13 that the older
    // page already contains, so that row is dropped: 4 + 2 - 1 gives 5.
    EXPECT_EQ(ChatRows::prependOlder(rows, older), 4);
    ASSERT_EQ(rows.size(), 5);
    int times = 0;
    for (const ChatRow &row : rows)
        times += row.isTime() && row.time == QStringLiteral("2023-11-14 22:13");
    EXPECT_EQ(times, 1);

    // Different times are both kept, 1 + 1 rows.
    QList<ChatRow> other = {ChatRow::timeRow("09:00")};
    ChatRows::prependOlder(other, {ChatRow::timeRow("08:00")});
    EXPECT_EQ(other.size(), 2);
}

TEST(ChatReadAcksTest, OnlyVisibleSingleChatsOfOthersAndOpenedMedia)
{
    // The body is always made as text and only its type is changed, since the decision needs the
    // type and not a real file.
    auto message = [](ImBodyType type, ImConversationType conversation, const QString &from, bool acked) {
        ImMessageBody body = ImMessageBody::textBody(QStringLiteral("x"));
        body.type = type;
        ImMessage m = ImMessage::make(QStringLiteral("1024"), conversation, body);
        m.from = from;
        m.isReadAcked = acked;
        return m;
    };
    // After the user's own id come two flags: the app is in the background, and the chat is
    // covered by another screen.
    const ChatReadAcks::Context visible{QStringLiteral("1024"), false, false};
    const ChatReadAcks::Context covered{QStringLiteral("1024"), false, true};
    const ChatReadAcks::Context background{QStringLiteral("1024"), true, false};
    struct Case
    {
        const char *name;
        ImMessage message;
        bool read;
        ChatReadAcks::Context context;
        bool ack;
    };
    // Text and location are acknowledged as soon as they are shown, a picture only once it was
    // opened. The own, group, room, acked, covered and background cases each change one value of
    // "text shown", so a failure points to a single condition.
    const Case cases[] = {
        {"text shown", message(ImBodyType::Text, ImConversationType::Chat, "1025", false), false, visible, true},
        {"location shown", message(ImBodyType::Location, ImConversationType::Chat, "1025", false), false, visible, true},
        {"picture shown only", message(ImBodyType::Image, ImConversationType::Chat, "1025", false), false, visible, false},
        {"picture opened", message(ImBodyType::Image, ImConversationType::Chat, "1025", false), true, visible, true},
        {"voice played", message(ImBodyType::Voice, ImConversationType::Chat, "1025", false), true, visible, true},
        {"video shown only", message(ImBodyType::Video, ImConversationType::Chat, "1025", false), false, visible, false},
        {"own message", message(ImBodyType::Text, ImConversationType::Chat, "1024", false), false, visible, false},
        {"group", message(ImBodyType::Text, ImConversationType::GroupChat, "1025", false), false, visible, false},
        {"room", message(ImBodyType::Text, ImConversationType::ChatRoom, "1025", false), false, visible, false},
        {"already acked", message(ImBodyType::Text, ImConversationType::Chat, "1025", true), false, visible, false},
        {"covered screen", message(ImBodyType::Text, ImConversationType::Chat, "1025", false), false, covered, false},
        {"app in background", message(ImBodyType::Text, ImConversationType::Chat, "1025", false), false, background, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatReadAcks::shouldAckMessage(c.message, c.read, c.context), c.ack) << c.name;
}
