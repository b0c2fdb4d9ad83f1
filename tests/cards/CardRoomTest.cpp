/*
 * Follows the card room screen from opening or joining by a four-digit key to the polls that
 * collect its members. Time is a clock the tests advance by hand, so poll intervals pass without
 * real waiting, while replies still need real waits through waitUntil() or settle().
 * ScriptedRoomers answers the polls from a list and can hold one back, which lets a test look at
 * the screen while a request is under way. Room, clock and back end must therefore be moved on in
 * step.
 */
#include "CardsTestSupport.h"

#include <QLabel>
#include <QPushButton>

#include <condition_variable>
#include <mutex>

#include "cards/KIVContactsCardListViewController.h"
#include "cards/KIVGroupExchangeCardsViewController.h"

namespace {

using Room = KIVGroupExchangeCardsViewController;

// Answers the member polls from a script; a held poll waits until the test lets it go.
class ScriptedRoomers
{
public:
    // The handler captures this object, so the object has to outlive the last poll the back end
    // answers.
    void install(SampleBackend &backend)
    {
        backend.registerAction(QStringLiteral("/app/listCardRoomer"), true, [this](SampleBackend &, const BackendRequest &) {
            // The handler runs apart from the test, which goes on while a poll is held. The mutex
            // guards the script, the flag and the count shared by the two.
            std::unique_lock lock(m_mutex);
            // Counted before the wait, so that calls() already includes a poll that is being held.
            ++m_calls;
            // The wait gives up the mutex while it sleeps. Otherwise then(), hold() and calls()
            // would block the test, and nothing could let the poll go.
            m_cv.wait(lock, [this] { return !m_hold; });
            QJsonArray members;
            // Each poll uses up one entry of the script. When none is left the answer is an empty
            // list, so unscripted polls add nobody.
            if (!m_script.isEmpty())
                for (int id : m_script.takeFirst())
                    members.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("成员%1").arg(id)},
                                               {QStringLiteral("avatar"), QStringLiteral("upload/avatar/%1.png").arg(id)}});
            return BackendReply::ok(members);
        });
    }
    // Queues the answer for one poll. It may be called while a poll is held, as the script is read
    // only after the hold ends.
    void then(QList<int> ids)
    {
        std::lock_guard lock(m_mutex);
        m_script << ids;
    }
    void hold(bool held)
    {
        {
            std::lock_guard lock(m_mutex);
            m_hold = held;
        }
        // Notified after the inner block has released the mutex, so the woken handler can take it
        // at once.
        m_cv.notify_all();
    }
    // Polls that reached the back end, held ones included (the back end itself is busy
    // while one is held).
    int calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Lets a handler still waiting go, so it does not sleep on a condition variable that is being
    // destroyed.
    ~ScriptedRoomers() { hold(false); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    QList<QList<int>> m_script;
    bool m_hold = false;
    int m_calls = 0;
};

class CardRoomTest : public CardsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then this fixture's answers are registered. The key is
        // fixed at "0427", whose leading zero shows that it is kept as text.
        CardsTest::SetUp();
        roomers.install(backend);
        backend.registerAction(QStringLiteral("/app/openCardRoom"), true, [](SampleBackend &, const BackendRequest &) {
            return BackendReply::ok(QJsonObject{{QStringLiteral("group_id"), QStringLiteral("g")}, {QStringLiteral("key"), QStringLiteral("0427")}});
        });
    }
    void TearDown() override
    {
        // A held poll is let go and given a moment to finish before the base fixture takes its
        // parts down, since the back end stays busy while a poll waits.
        roomers.hold(false);
        settle(50);
        CardsTest::TearDown();
    }
    // Asks the back end for its count, which is no use while it is busy with a held poll. That
    // test uses roomers.calls().
    int polls() const { return backend.requestCount(QStringLiteral("/app/listCardRoomer")); }
    // The room view's two animations, then the first poll.
    void finishAnimations() { clock->advance(1200); }
    Room *openRoom()
    {
        // Flag 0 opens a new room and flag 1 joins one by key. Only after the key has arrived is
        // the clock moved past the animations.
        Room *room = showNamed<Room>(QStringLiteral("KIVGroupExchangeCardsViewController"), {{QStringLiteral("operationFlag"), 0}});
        EXPECT_TRUE(waitUntil([&] { return !room->roomKey().isEmpty(); }));
        finishAnimations();
        return room;
    }

    ScriptedRoomers roomers;
};

TEST_F(CardRoomTest, OpeningShowsTheKeyAndPollsAtOnceThenEveryFiveSeconds)
{
    Room *room = openRoom();
    const SampleBackend::Seen open = lastRequest(QStringLiteral("openCardRoom"));
    EXPECT_EQ(open.fields.value(QStringLiteral("p.str1")), QString());
    EXPECT_EQ(open.fields.value(QStringLiteral("p.q.lon")), QString());
    EXPECT_EQ(open.fields.value(QStringLiteral("p.q.lat")), QString());
    EXPECT_EQ(room->keyText(), QStringLiteral("0 4 2 7"));

    roomers.then({1024, 2001, 2002});
    roomers.then({2003, 2004});
    ASSERT_TRUE(waitForRequests(QStringLiteral("listCardRoomer"), 1));
    // The size sent is the number of members already held: 0 on the first poll, then 3, then 5.
    EXPECT_EQ(lastRequest(QStringLiteral("listCardRoomer")).fields,
              (QMap<QString, QString>{{QStringLiteral("p.q.k"), QStringLiteral("0427")}, {QStringLiteral("p.q.size"), QStringLiteral("0")}}));
    ASSERT_TRUE(waitUntil([&] { return room->members().count() == 3; }));
    // The first poll went out between 1.0 s and 1.2 s; the next one 5 s later.
    clock->advance(3800);
    // The clock stands at 1.2 + 3.8 = 5.0 s. The second poll is due between 6.0 s and 6.2 s, so
    // there must still be only one; the next 1.2 s reach it.
    settle(50);
    EXPECT_EQ(polls(), 1);
    clock->advance(1200);
    ASSERT_TRUE(waitForRequests(QStringLiteral("listCardRoomer"), 2));
    EXPECT_EQ(lastRequest(QStringLiteral("listCardRoomer")).fields.value(QStringLiteral("p.q.size")), QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return room->memberTiles().size() == 5; }));

    // Four tiles in the first row, the fifth alone in the second.
    QList<QRect> frames;
    for (QWidget *tile : room->memberTiles())
        frames << tile->geometry();
    // Sorted by row and then by column, so the check does not depend on the order in which
    // memberTiles() gives the tiles.
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frames[i].y(), frames[0].y());
    EXPECT_GT(frames[4].y(), frames[0].y());
    EXPECT_EQ(frames[4].x(), frames[0].x());
    EXPECT_EQ(frames[0], Room::tileFrame(0, 320));
    // The members are also written to the local table, one row for each.
    EXPECT_EQ(TableStore::shared().count<UserMini4List>(), 5);

    clock->advance(5000);
    ASSERT_TRUE(waitForRequests(QStringLiteral("listCardRoomer"), 3));
    EXPECT_EQ(lastRequest(QStringLiteral("listCardRoomer")).fields.value(QStringLiteral("p.q.size")), QStringLiteral("5"));
}

TEST_F(CardRoomTest, AHeldPollLetsNoSecondOneOutAndALateReplyAddsNoMemberTwice)
{
    roomers.hold(true);
    Room *room = openRoom();
    // The first poll has reached the handler and waits there, so it is truly under way when the
    // clock moves on.
    ASSERT_TRUE(waitUntil([&] { return roomers.calls() == 1; }));
    // Twelve seconds cover two intervals of five. Both ticks must pass without a poll, because the
    // first is unanswered.
    clock->advance(12000);
    settle(100);
    EXPECT_EQ(roomers.calls(), 1);
    roomers.then({1024, 2001});
    roomers.then({2001, 2002}); // a back end repeating a member
    roomers.hold(false);
    // The released poll takes the first script entry, 1024 and 2001.
    ASSERT_TRUE(waitUntil([&] { return room->members().count() == 2; }));
    clock->advance(5000);
    ASSERT_TRUE(waitForRequests(QStringLiteral("listCardRoomer"), 2));
    // The second entry repeats 2001 and brings 2002, so the total is three and not four. The tiles
    // must agree.
    ASSERT_TRUE(waitUntil([&] { return room->members().count() == 3; }));
    EXPECT_EQ(room->memberTiles().size(), 3);
}

TEST_F(CardRoomTest, NoPollOnceTheScreenIsGone)
{
    Room *room = openRoom();
    ASSERT_TRUE(waitForRequests(QStringLiteral("listCardRoomer"), 1));
    // Lets the reply of the first poll arrive, so the later silence is not due to a poll still
    // pending.
    settle(100);
    // Puts the holder on top of the room. The room is still in the stack here, so polling must end
    // when it is covered and not only when it is closed.
    room->createButton()->click();
    EXPECT_NE(dynamic_cast<KIVContactsCardListViewController *>(top()), nullptr);
    EXPECT_FALSE(room->isPolling());
    // Twenty seconds would be four polls. The clock moves as far again after the room has left the
    // stack.
    clock->advance(20000);
    nav->popToRootViewController(false);
    clock->advance(20000);
    settle(100);
    EXPECT_EQ(polls(), 1);
}

TEST_F(CardRoomTest, TheFourthDigitJoinsAndExtraKeysDoNothing)
{
    Room *room = showNamed<Room>(QStringLiteral("KIVGroupExchangeCardsViewController"), {{QStringLiteral("operationFlag"), 1}});
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/openCardRoom")), 0);
    // Tags 1 to 9 are digits, while 10 and 12 are the empty key and the erase key.
    room->manage(12); // "<=" with nothing typed
    room->manage(10); // the empty key
    EXPECT_EQ(room->keyText(), QStringLiteral("* * * *"));
    // 1 is typed and erased again, which leaves 2, 4 and 6: one digit short of a join.
    for (int tag : {1, 12, 2, 4, 6})
        room->manage(tag);
    settle(50);
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/joinCardRoom")), 0);
    // The fourth digit goes through the real button, so the wiring from button to manage() is
    // covered as well.
    room->keyButton(8)->click();
    ASSERT_TRUE(waitForRequests(QStringLiteral("joinCardRoom"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("joinCardRoom")).fields.value(QStringLiteral("p.q.k")), QStringLiteral("2468"));
    // The fifth digit must not change the key that the join was sent with.
    room->manage(9); // a fifth digit
    EXPECT_EQ(room->keyText(), QStringLiteral("2 4 6 8"));
}

TEST_F(CardRoomTest, AnUnknownKeyIsRefusedAndTheDigitsStay)
{
    Room *room = showNamed<Room>(QStringLiteral("KIVGroupExchangeCardsViewController"), {{QStringLiteral("operationFlag"), 1}});
    for (int tag : {9, 9, 9, 9})
        room->manage(tag);
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages().size(), 1);
    EXPECT_EQ(room->keyText(), QStringLiteral("9 9 9 9"));
    // Longer than the 1.2 s to a first poll and than one interval, so a room entered by mistake
    // would have polled by now.
    clock->advance(6000);
    settle(50);
    EXPECT_EQ(polls(), 0);
    // The erase key is still there, so the user can correct the digits instead of starting over.
    EXPECT_NE(room->keyButton(12), nullptr);
}

} // namespace

namespace {

// An outage while the room polls: every poll fails for a minute. The user sees one network
// alert, not one per failed poll; after OK the next failure shows it again.
TEST_F(CardRoomTest, AnOutageShowsOneNetworkAlertNotOnePerPoll)
{
    // Replaces the scripted answers from the set-up, and does so before the room opens so that
    // even the first poll fails. The 503 makes it a failure of the connection and not a refusal
    // with a text of its own.
    backend.registerAction(QStringLiteral("/app/listCardRoomer"), true, [](SampleBackend &, const BackendRequest &) {
        BackendReply reply = BackendReply::error(1, QStringLiteral("down"));
        reply.httpStatus = 503;
        return reply;
    });
    // The clock moves a poll interval at a time until the next poll goes out: a tick is skipped
    // while the last poll's failure is still on its way back, which on a busy machine takes a
    // while.
    const auto pollReaches = [&](int count) {
        return waitUntil([&] {
            // The count is looked at before the clock moves, so no time passes once the wanted
            // poll is out.
            if (polls() >= count)
                return true;
            clock->advance(5000);
            return false;
        });
    };
    openRoom();
    ASSERT_TRUE(waitForRequests(QStringLiteral("listCardRoomer"), 1));
    // Eleven more polls at five seconds each make up 55 s of outage, with the first alert still
    // unanswered.
    for (int poll = 2; poll <= 12; ++poll)
        ASSERT_TRUE(pollReaches(poll));
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    // Gives further alerts time to appear, as waiting for the first one alone would not show that
    // it is the only one.
    settle(100);
    ASSERT_EQ(alerts->messages().size(), 1);
    EXPECT_EQ(alerts->messages().first(), HttpUtil::networkErrorText());
    ASSERT_TRUE(alerts->answer(0)); // OK
    // Polling has gone on all along. With the alert answered, the thirteenth failure may show a
    // new one, and only one.
    ASSERT_TRUE(pollReaches(13));
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().size() == 2; }));
    settle(100);
    EXPECT_EQ(alerts->messages().size(), 2);
}

} // namespace
