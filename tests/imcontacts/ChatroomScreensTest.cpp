// Chat rooms: the detail grid and rows, the list of all rooms and the rooms once joined.
#include "GroupFixture.h"

#include "imcontacts/ChatroomDetailViewController.h"
#include "imcontacts/ChatroomListViewController.h"
#include "imcontacts/MyChatroom.h"
#include "imcontacts/MyChatroomListViewController.h"
#include "imcontacts/TileGridView.h"
#include "platform/widgets/ElidedLabel.h"

// Drives the chat room screens against the service held by world. makeRoom puts a room and its
// occupants on that service, and openDetail opens the detail and waits for its title; the tests
// then read the grid, the table rows and the data source. Rooms are made before the screen that
// fetches them is opened. The test of joined rooms works without the service: it seeds a map of
// room id to name in UserDefaults and follows how the screen shrinks it.
class ChatroomScreensTest : public GroupFixture
{
protected:
    // The occupants are users named after the room, "four-m0" to "four-m3" for four members. Each
    // join is awaited before the next begins, so the room is full by the time the helper returns.
    void makeRoom(const QString &id, const QString &subject, int members, int max = 100)
    {
        ImChatroom room;
        room.chatroomId = id;
        room.subject = subject;
        room.description = subject + QStringLiteral(" room");
        room.maxOccupantsCount = max;
        world.service->createChatroom(room);
        for (int i = 0; i < members; ++i) {
            LocalImClient &member = world.user(QStringLiteral("%1-m%2").arg(id).arg(i));
            // The answer of await is dropped here, so a refused join would show up later as a
            // wrong tile count.
            ImWorld::await<ImChatroom>([&](auto done) { member.chatManager().joinChatroom(id, done); });
        }
    }
    // The detail once its fetches have answered (the title comes with them).
    ChatroomDetailViewController *openDetail(const QString &id, const QString &title)
    {
        auto *detail = open<ChatroomDetailViewController>(QStringLiteral("ChatroomDetailViewController"),
                                                          {{QStringLiteral("chatroomId"), id}});
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. A
        // timeout is therefore recorded, but the caller still gets its pointer and goes on.
        EXPECT_TRUE(waitUntil([&] { return detail->title() == title; }));
        drainEvents();
        return detail;
    }
};

TEST_F(ChatroomScreensTest, DetailShowsTilesAndRows)
{
    makeRoom(QStringLiteral("four"), QStringLiteral("四人间"), 4);
    makeRoom(QStringLiteral("five"), QStringLiteral("五人间"), 5, 300);
    auto *four = openDetail(QStringLiteral("four"), QStringLiteral("四人间"));
    EXPECT_EQ(four->title(), QStringLiteral("四人间"));
    EXPECT_EQ(four->grid()->tiles().size(), 4);
    // Row 0 holds the grid: 60 for a row of tiles plus 40. Four tiles fit in one row, giving 100;
    // the fifth starts a second row, giving 120 + 40 = 160 below.
    EXPECT_EQ(four->tableView()->rectForRow({0, 0}).height(), 60 + 40);

    auto *five = openDetail(QStringLiteral("five"), QStringLiteral("五人间"));
    EXPECT_EQ(five->tableView()->rectForRow({0, 0}).height(), 120 + 40);
    // The occupant text is the number of joined members over the limit given to makeRoom, here 5
    // and 300.
    const struct { int row; QString title, detail; } rows[] = {
        {1, tr("chatroom.id"), QStringLiteral("five")},
        {2, tr("chatroom.description"), QStringLiteral("五人间 room")},
        {3, tr("chatroom.occupantCount"), QStringLiteral("5 / 300")},
    };
    for (const auto &r : rows) {
        TableViewCell *cell = five->tableView()->cellForRow({0, r.row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), r.title);
        EXPECT_EQ(cell->detailTextLabel()->text(), r.detail);
    }
}

// The description is far wider than its label. The test checks that the full text is kept, that
// the drawn text is cut at its end, and that the label does not run into the title.
TEST_F(ChatroomScreensTest, ALongDescriptionEndsWithAnEllipsisAndKeepsItsStart)
{
    ImChatroom room;
    room.chatroomId = QStringLiteral("long");
    room.subject = QStringLiteral("展会交流群");
    room.description = QStringLiteral("欢迎各位参展商和采购商在这里交流本届展会的最新动态与合作机会");
    room.maxOccupantsCount = 100;
    ASSERT_FALSE(world.service->createChatroom(room).isError());
    auto *detail = openDetail(room.chatroomId, room.subject);
    TableViewCell *cell = detail->tableView()->cellForRow({0, 2});
    ASSERT_TRUE(cell);
    auto *label = dynamic_cast<ElidedLabel *>(cell->detailTextLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), room.description);
    // text() still returns the whole description; shownText() is what is left of it after
    // shortening, so the ellipsis has to be looked for here.
    const QString shown = label->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // With the ellipsis at the end and the first two characters kept, the text cannot have been
    // shortened at its start or middle.
    EXPECT_TRUE(shown.startsWith(room.description.left(2))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    // The label stays inside its row, right of the title.
    const QRect inCell(label->mapTo(cell, QPoint()), label->size());
    // The bound is where the title's letters end, not where its label ends: the label's x inside
    // the cell plus the measured width of its text.
    EXPECT_GE(inCell.left(), cell->textLabel()->mapTo(cell, QPoint()).x() + cell->textLabel()->fontMetrics().horizontalAdvance(cell->textLabel()->text()));
    EXPECT_LE(inCell.right(), cell->width());
}

TEST_F(ChatroomScreensTest, DetailOfAMissingRoomShowsTheHintAndNoTiles)
{
    auto *detail = open<ChatroomDetailViewController>(QStringLiteral("ChatroomDetailViewController"),
                                                      {{QStringLiteral("chatroomId"), QStringLiteral("gone")}});
    // The hint marks the failed fetch. Events are drained after it so that a late answer would
    // still have a chance to fill the title or the grid before both are checked for being empty.
    EXPECT_TRUE(waitForHint(tr("chatroom.fetchInfoFail")));
    drainEvents();
    EXPECT_TRUE(detail->title().isEmpty());
    EXPECT_TRUE(detail->grid()->tiles().isEmpty());
}

// Rooms are dropped by id and by reason: being removed from a room leaves it in this list, since
// the room still exists, while its destruction takes it out.
TEST_F(ChatroomScreensTest, AllRoomsDropARoomOnlyWhenItIsDestroyed)
{
    makeRoom(QStringLiteral("a"), QStringLiteral("Alpha"), 0);
    makeRoom(QStringLiteral("b"), QString(), 0);
    auto *list = open<ChatroomListViewController>(QStringLiteral("ChatroomListViewController"));
    EXPECT_TRUE(waitUntil([&] { return list->dataSource().size() == 2; }));
    drainEvents();
    QStringList texts;
    // The test does not fix the row order, so both texts are collected and searched instead of
    // being compared by position.
    for (int row = 0; row < 2; ++row)
        texts << list->tableView()->cellForRow({0, row})->textLabel()->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("b"))); // no subject: the id

    ImChatroom a;
    // Just the id is filled in, so the screen has to find the room by id and cannot lean on the
    // subject.
    a.chatroomId = QStringLiteral("a");
    list->beKickedOutFromChatroom(a, ImLeaveReason::BeRemoved);
    EXPECT_EQ(list->dataSource().size(), 2);
    list->beKickedOutFromChatroom(a, ImLeaveReason::Destroyed);
    ASSERT_EQ(list->dataSource().size(), 1);
    EXPECT_EQ(list->dataSource().front().chatroomId, QStringLiteral("b"));
}

// Rooms joined once are kept per user, with 1024 at the end of the key. Deleting a row or being
// removed from a room both have to shrink the stored map as well as the list.
TEST_F(ChatroomScreensTest, JoinedRoomsAreForgottenOneByOne)
{
    const QString key = QStringLiteral("OnceJoinedChatrooms_1024");
    // Seeded before the screen opens, because the size is checked right after opening with no
    // wait. The map's own order is r1, r2, r3; the list goes by name instead, with the empty name
    // first: r3, Alpha, beta.
    UserDefaults::standard().setValue(key, QVariantMap{{QStringLiteral("r1"), QStringLiteral("beta")},
                                                       {QStringLiteral("r2"), QStringLiteral("Alpha")},
                                                       {QStringLiteral("r3"), QString()}});
    auto *list = open<MyChatroomListViewController>(QStringLiteral("MyChatroomListViewController"));
    ASSERT_EQ(list->dataSource().size(), 3);
    EXPECT_EQ(list->dataSource()[1].chatroomName, QStringLiteral("Alpha"));
    EXPECT_EQ(list->dataSource()[2].chatroomName, QStringLiteral("beta"));
    // Rooms are in section 1, below the fixed row of section 0. A room with an empty name shows
    // its id.
    EXPECT_EQ(list->tableView()->cellForRow({1, 0})->textLabel()->text(), QStringLiteral("r3"));
    EXPECT_EQ(list->tableView()->cellForRow({0, 0})->textLabel()->text(), tr("title.chatroomlist"));

    // Row 1 of section 1 is Alpha, stored as r2, so r1 and r3 remain. QMap returns its keys
    // sorted, which makes the comparison independent of the order of writing.
    ASSERT_TRUE(list->tableView()->showDeleteConfirmation({1, 1}));
    list->tableView()->confirmDelete();
    EXPECT_EQ(UserDefaults::standard().value(key).toMap().keys(), (QStringList{"r1", "r3"}));

    ImChatroom r3;
    r3.chatroomId = QStringLiteral("r3");
    // Unlike in the list of all rooms, BeRemoved is enough to drop the room here.
    list->beKickedOutFromChatroom(r3, ImLeaveReason::BeRemoved);
    EXPECT_EQ(UserDefaults::standard().value(key).toMap().keys(), QStringList{"r1"});
    EXPECT_EQ(list->dataSource().size(), 1);
}
