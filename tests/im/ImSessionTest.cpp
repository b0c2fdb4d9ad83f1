// Login, logoff and the listener registry, on every backend.
#include <atomic>

#include <gtest/gtest.h>

#include "im/ImSync.h"
#include "tests/im/ImTestSupport.h"

namespace {

// Runs login, logoff, listener registration, saved options and blocking waits through the chat
// manager interface, on each backend of the test program. Every test gets a fresh ImWorld for its
// backend, and world.id turns a plain user name into the account name used there. A called
// operation hands back its own error, while effects on another user or device are awaited through
// listeners with the long limit that a real server may need. To show that a listener heard nothing
// more, a test first waits for the world's own listener to get the message and then drains the
// events.
class ImSessionTest : public ImBackendTest
{
};
// Parameterised tests need their suite instantiated with values; this does it with the backends.
IM_BACKEND_TEST_SUITE(ImSessionTest);

TEST_P(ImSessionTest, LoginFailuresCarryTheCodesTheScreensTellApart)
{
    // Creates the account, so that the wrong password in the first case meets an existing user.
    world.person("2001");
    ImChatManager &client = world.newDevice("phone");
    const QString user = world.id("2001");

    struct Case
    {
        const char *name;
        QString user;
        QString password;
        ImErrorCode expected;
    };
    // Each case has one thing wrong. The last one uses the real user's password, so the refusal
    // can only come from the name.
    const Case cases[] = {
        {"wrong password", user, "guess", ImErrorCode::AuthenticationFailed},
        // A server does not tell an unknown account from a wrong password (SASL answers
        // not-authorized to both, so that nobody can probe for accounts); the embedded
        // service does.
        {"unknown user", world.id("2999"), ImWorld::passwordOf(world.id("2999")),
         world.service ? ImErrorCode::UserNotFound : ImErrorCode::AuthenticationFailed},
        {"unsafe name", "../" + user, ImWorld::passwordOf(user), ImErrorCode::UserNotFound},
    };
    // One client takes all the failures in turn and must still be able to log in afterwards.
    for (const Case &c : cases) {
        const ImError error = ImWorld::login(client, c.user, c.password);
        EXPECT_TRUE(error.is(c.expected)) << c.name << ": got " << error.code;
        EXPECT_FALSE(error.description.isEmpty()) << c.name;
        EXPECT_FALSE(client.isLoggedIn()) << c.name;
    }
    EXPECT_FALSE(world.loginAs(client, "2001"));
    EXPECT_EQ(client.loginInfo().value("username"), user);
}

TEST_P(ImSessionTest, LogoffWhenNotLoggedInAnswers1002)
{
    ImChatManager &client = world.newDevice("phone");
    EXPECT_TRUE(ImWorld::logoff(client).is(ImErrorCode::UserNotLoggedIn));

    ImChatManager &user = world.person("2001");
    EXPECT_FALSE(ImWorld::logoff(user));
    EXPECT_FALSE(user.isLoggedIn());
    // The push options belong to the login: after logoff there is no value at all, rather than one
    // with defaults.
    EXPECT_FALSE(user.pushOptions());
}

TEST_P(ImSessionTest, LoginOnAnotherDeviceEndsTheFirstSession)
{
    ImChatManager &first = world.person("2001");
    ImChatManager &second = world.newDevice("tablet");
    ASSERT_FALSE(world.loginAs(second, "2001"));
    RecordingListener &events = world.listenerOf(first);
    ASSERT_TRUE(waitUntil([&] { return events.count("loginFromOtherDevice") == 1; }, ImWorld::kWaitMs));
    EXPECT_FALSE(first.isLoggedIn());

    // Its logoff without unbinding then reports 1002, which counts as logged off.
    EXPECT_TRUE(ImWorld::logoff(first).is(ImErrorCode::UserNotLoggedIn));
    EXPECT_TRUE(first.loginInfo().isEmpty());
    // The late logoff of the first device must not end the session that replaced it.
    EXPECT_TRUE(second.isLoggedIn());
}

TEST_P(ImSessionTest, ListenerAddedTwiceHearsOnceAndARemovedOneNothing)
{
    ImChatManager &a = world.person("2001");
    ImChatManager &b = world.person("2002");
    RecordingListener twice;
    RecordingListener removed;
    b.addListener(&twice);
    // The second registration of the same listener must not add a second delivery.
    b.addListener(&twice);
    b.addListener(&removed);
    b.removeListener(&removed);

    a.sendMessage(ImMessage::make(world.id("2002"), ImConversationType::Chat, ImMessageBody::textBody("x")));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).received.size() == 1; }, ImWorld::kWaitMs));
    // The world's listener has the message by now; draining lets a second delivery to the others
    // arrive before they are checked.
    drainEvents();
    EXPECT_EQ(twice.received.size(), 1);
    EXPECT_TRUE(removed.events.isEmpty());
    // The listener lives in this function and the client in the world, which is destroyed later,
    // so it has to be taken out first.
    b.removeListener(&twice);
}

TEST_P(ImSessionTest, ListenerRemovedDuringANotificationIsNotCalledAfterwards)
{
    ImChatManager &a = world.person("2001");
    ImChatManager &b = world.person("2002");
    RecordingListener later;
    struct Remover : ImChatListener
    {
        ImChatManager *client = nullptr;
        ImChatListener *victim = nullptr;
        void didReceiveMessage(const ImMessage &) override { client->removeListener(victim); }
    } remover;
    remover.client = &b;
    remover.victim = &later;
    // Registered ahead of its victim, so that the removal happens while the same message is still
    // being handed round and the victim has yet to be called.
    b.addListener(&remover);
    b.addListener(&later);
    a.sendMessage(ImMessage::make(world.id("2002"), ImConversationType::Chat, ImMessageBody::textBody("x")));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).received.size() == 1; }, ImWorld::kWaitMs));
    drainEvents();
    EXPECT_TRUE(later.received.isEmpty());
    b.removeListener(&remover);
}

TEST_P(ImSessionTest, OptionsAndPushOptionsAreKept)
{
    ImChatManager &client = world.person("2001");
    client.setAutoLoginEnabled(true);
    client.setUseIp(true);
    // Nothing has set this option, so this checks its default.
    EXPECT_TRUE(client.isDeleteConversationWhenLeaveGroup());

    ImPushOptions wanted;
    wanted.nickname = "李雷";
    wanted.displayStyle = 1;
    wanted.noDisturbStatus = 1;
    wanted.noDisturbStart = 22;
    wanted.noDisturbEnd = 30; // not an hour
    const auto [saved, error] = ImWorld::await<ImPushOptions>(
        [&](auto done) { client.updatePushOptions(wanted, done); });
    ASSERT_FALSE(error);
    // The answer holds the options as they were stored: 30 lies outside the hours 0 to 23 and
    // becomes -1, without an error.
    EXPECT_EQ(saved.noDisturbEnd, -1);
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { client.setApnsNickname("Li Lei", done); }));
    EXPECT_EQ(client.pushOptions()->nickname, "Li Lei");
    // Changing the nickname alone must leave the style from the earlier update in place.
    EXPECT_EQ(client.pushOptions()->displayStyle, 1);

    // The new client shares nothing with the old one but the data folder, so both options must
    // have been saved there.
    const std::unique_ptr<ImClient> again = world.restart(client);
    EXPECT_TRUE(again->chatManager().isAutoLoginEnabled());
    EXPECT_TRUE(again->chatManager().isUseIp());
}

// Covers imWait and imWaitDone, which turn a call with a completion into one that returns when the
// answer is there. They have to work on a background thread and on the main thread, where blocking
// must not hold up the answer.
class ImSyncTest : public ImBackendTest
{
};
IM_BACKEND_TEST_SUITE(ImSyncTest);

TEST_P(ImSyncTest, WaitsForAnOperationFromABackgroundThreadAndFromTheMainThread)
{
    ImChatManager &a = world.person("2001");
    world.person("2002");
    const QString blocked = world.id("2002");
    ASSERT_FALSE(imWaitDone([&](ImDone done) { a.blockBuddy(blocked, 0, done); }));

    std::pair<QStringList, ImError> fromWorker;
    std::atomic<bool> workerDone{false};
    QThread *worker = QThread::create([&] {
        // The result is stored before the flag is set, so the main thread does not read it half
        // written.
        fromWorker = imWait<QStringList>([&](ImCompletion<QStringList> done) { a.fetchBlockedList(done); });
        workerDone = true;
    });
    worker->start();
    // The main thread keeps handling events here, which the worker's answer may need. Calling
    // worker->wait() at once would stop them.
    ASSERT_TRUE(waitUntil([&] { return workerDone.load(); }, ImWorld::kWaitMs));
    // The flag is set shortly before the thread ends, and a QThread must not be deleted while it
    // is running.
    worker->wait();
    delete worker;
    EXPECT_FALSE(fromWorker.second);
    EXPECT_EQ(fromWorker.first, QStringList{blocked});

    const auto [rooms, error] = imWait<ImChatroomPage>(
        [&](ImCompletion<ImChatroomPage> done) { a.fetchChatrooms("", -1, done); });
    EXPECT_FALSE(error);
}

} // namespace
