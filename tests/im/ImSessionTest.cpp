// Login, logoff and the listener registry of the embedded client.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <gtest/gtest.h>

#include "im/ImClient.h"
#include "im/ImSync.h"
#include "tests/im/ImTestSupport.h"

namespace {

TEST(ImSessionTest, LoginFailuresCarryTheCodesTheScreensTellApart)
{
    ImWorld world;
    world.service->registerUser("2001", "secret");
    LocalImClient &client = world.device("phone");

    struct Case
    {
        const char *name;
        QString user;
        QString password;
        std::optional<ImErrorCode> fault;
        ImErrorCode expected;
    };
    const Case cases[] = {
        {"wrong password", "2001", "guess", {}, ImErrorCode::AuthenticationFailed},
        {"unknown user", "2999", "secret", {}, ImErrorCode::UserNotFound},
        {"unsafe name", "../2001", "secret", {}, ImErrorCode::UserNotFound},
        {"server down", "2001", "secret", ImErrorCode::ServerNotReachable, ImErrorCode::ServerNotReachable},
        {"time-out", "2001", "secret", ImErrorCode::ServerTimeout, ImErrorCode::ServerTimeout},
        {"no network", "2001", "secret", ImErrorCode::NetworkUnavailable, ImErrorCode::NetworkUnavailable},
    };
    for (const Case &c : cases) {
        if (c.fault)
            world.service->injectFault(ImFault::Login, *c.fault);
        const ImError error = ImWorld::login(client, c.user, c.password);
        EXPECT_TRUE(error.is(c.expected)) << c.name << ": got " << error.code;
        EXPECT_FALSE(error.description.isEmpty()) << c.name;
        EXPECT_FALSE(client.isLoggedIn()) << c.name;
    }
    EXPECT_FALSE(ImWorld::login(client, "2001", "secret"));
    EXPECT_EQ(client.loginInfo().value("username"), "2001");
}

TEST(ImSessionTest, ServiceWhoseBackEndOwnsPasswordsTakesAChangedPassword)
{
    // The app's own service cannot hear the back end change a password; the app logs in
    // only after the back end checked it, so the service takes the new one.
    ImWorld world;
    world.service->setAutoRegister(true);
    world.service->setBackEndOwnsPasswords(true);
    LocalImClient &client = world.device("phone");
    EXPECT_FALSE(ImWorld::login(client, "2001", "before"));
    ImWorld::logoff(client);
    EXPECT_FALSE(ImWorld::login(client, "2001", "after"));
    ImWorld::logoff(client);
    EXPECT_TRUE(ImWorld::login(client, "2001", "").is(ImErrorCode::AuthenticationFailed));

    world.service->setBackEndOwnsPasswords(false);
    EXPECT_TRUE(ImWorld::login(client, "2001", "before").is(ImErrorCode::AuthenticationFailed));
}

TEST(ImSessionTest, LogoffWhenNotLoggedInAnswers1002)
{
    ImWorld world;
    LocalImClient &client = world.device("phone");
    EXPECT_TRUE(ImWorld::logoff(client).is(ImErrorCode::UserNotLoggedIn));

    LocalImClient &user = world.user("2001");
    world.service->injectFault(ImFault::Logoff, ImErrorCode::ServerTimeout);
    EXPECT_TRUE(ImWorld::logoff(user).is(ImErrorCode::ServerTimeout));
    EXPECT_TRUE(user.isLoggedIn()); // a failed logoff leaves the login as it was
    EXPECT_FALSE(ImWorld::logoff(user));
    EXPECT_FALSE(user.isLoggedIn());
    EXPECT_FALSE(user.pushOptions());
}

TEST(ImSessionTest, InjectedLogoffError1002LeavesBothSidesLoggedOff)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    LocalImClient &b = world.user("2002");
    world.service->injectFault(ImFault::Logoff, ImErrorCode::UserNotLoggedIn);
    EXPECT_TRUE(ImWorld::logoff(b).is(ImErrorCode::UserNotLoggedIn));
    EXPECT_FALSE(b.isLoggedIn());
    EXPECT_FALSE(world.service->isOnline("2002"));

    // What is sent meanwhile waits for the next login.
    a.sendMessage(ImMessage::make("2002", ImConversationType::Chat, ImMessageBody::textBody("later")));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(a).sent.size() == 1; }));
    ASSERT_FALSE(ImWorld::login(b, "2002", "2002-pw"));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).offline.size() == 1; }));
}

TEST(ImSessionTest, DamagedSessionFileMeansNoAutomaticLogin)
{
    ImWorld world;
    const QString dir = world.dir.filePath("damaged");
    QDir().mkpath(dir);
    QFile file(dir + "/session.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"username\": \"../../etc\", \"token\": 5, \"options\": [");
    file.close();

    LocalImClient client(*world.service, dir);
    RecordingListener events;
    client.chatManager().addListener(&events);
    EXPECT_FALSE(client.registerSdk("org#app", "exhibition_prod", {}));
    drainEvents();
    EXPECT_TRUE(events.events.isEmpty());
    EXPECT_FALSE(client.isAutoLoginEnabled());
    EXPECT_TRUE(client.registerSdk("", "exhibition_prod", {}).is(ImErrorCode::InvalidParameter));

    // Well-formed but naming a folder outside: refused before any folder is made.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"username": "../../etc", "token": "t", "options": {"autoLogin": true}})");
    file.close();
    LocalImClient hostile(*world.service, dir);
    RecordingListener hostileEvents;
    hostile.chatManager().addListener(&hostileEvents);
    hostile.registerSdk("org#app", "exhibition_prod", {});
    ASSERT_TRUE(waitUntil([&] { return hostileEvents.count("didAutoLogin:404") == 1; }));
    EXPECT_FALSE(hostile.isLoggedIn());
    EXPECT_FALSE(QFileInfo::exists(world.dir.filePath("etc")));
}

TEST(ImSessionTest, LoginOnAnotherDeviceEndsTheFirstSession)
{
    ImWorld world;
    LocalImClient &first = world.user("2001");
    LocalImClient &second = world.device("tablet");
    ASSERT_FALSE(ImWorld::login(second, "2001", "2001-pw"));
    RecordingListener &events = world.listenerOf(first);
    ASSERT_TRUE(waitUntil([&] { return events.count("loginFromOtherDevice") == 1; }));
    EXPECT_FALSE(first.isLoggedIn());

    // Its logoff without unbinding then reports 1002, which counts as logged off.
    EXPECT_TRUE(ImWorld::logoff(first).is(ImErrorCode::UserNotLoggedIn));
    EXPECT_TRUE(first.loginInfo().isEmpty());
    EXPECT_TRUE(second.isLoggedIn());
}

TEST(ImSessionTest, RemovalFromTheServerIsReported)
{
    ImWorld world;
    LocalImClient &client = world.user("2001");
    world.service->removeUserFromServer("2001");
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(client).count("removedFromServer") == 1; }));
    EXPECT_FALSE(client.isLoggedIn());
    EXPECT_TRUE(ImWorld::login(client, "2001", "2001-pw").is(ImErrorCode::UserNotFound));
}

TEST(ImSessionTest, ListenerAddedTwiceHearsOnceAndARemovedOneNothing)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    LocalImClient &b = world.user("2002");
    RecordingListener twice;
    RecordingListener removed;
    b.chatManager().addListener(&twice);
    b.chatManager().addListener(&twice);
    b.chatManager().addListener(&removed);
    b.chatManager().removeListener(&removed);

    a.sendMessage(ImMessage::make("2002", ImConversationType::Chat, ImMessageBody::textBody("x")));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).received.size() == 1; }));
    drainEvents();
    EXPECT_EQ(twice.received.size(), 1);
    EXPECT_TRUE(removed.events.isEmpty());
}

TEST(ImSessionTest, ListenerRemovedDuringANotificationIsNotCalledAfterwards)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    LocalImClient &b = world.user("2002");
    RecordingListener later;
    struct Remover : ImChatListener
    {
        LocalImClient *client = nullptr;
        ImChatListener *victim = nullptr;
        void didReceiveMessage(const ImMessage &) override { client->removeListener(victim); }
    } remover;
    remover.client = &b;
    remover.victim = &later;
    b.chatManager().addListener(&remover);
    b.chatManager().addListener(&later);
    a.sendMessage(ImMessage::make("2002", ImConversationType::Chat, ImMessageBody::textBody("x")));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).received.size() == 1; }));
    drainEvents();
    EXPECT_TRUE(later.received.isEmpty());
}

TEST(ImSessionTest, OptionsAndPushOptionsAreKept)
{
    ImWorld world;
    LocalImClient &client = world.user("2001");
    client.setAutoLoginEnabled(true);
    client.setUseIp(true);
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
    EXPECT_EQ(saved.noDisturbEnd, -1);
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { client.setApnsNickname("Li Lei", done); }));
    EXPECT_EQ(client.pushOptions()->nickname, "Li Lei");
    EXPECT_EQ(client.pushOptions()->displayStyle, 1);

    LocalImClient again(*world.service, client.dataDir());
    EXPECT_TRUE(again.isAutoLoginEnabled());
    EXPECT_TRUE(again.isUseIp());
}

TEST(ImSessionTest, AutomaticLoginWithAStaleTokenReportsTheError)
{
    ImWorld world;
    LocalImClient &client = world.user("2001");
    client.setAutoLoginEnabled(true);
    const QString dir = client.dataDir();
    world.devices.clear();
    world.listeners.clear();
    // Logging in elsewhere renews the token, so this device's one is stale.
    LocalImClient &other = world.device("other");
    ASSERT_FALSE(ImWorld::login(other, "2001", "2001-pw"));

    LocalImClient restarted(*world.service, dir);
    RecordingListener events;
    restarted.chatManager().addListener(&events);
    restarted.registerSdk("org#app", "exhibition_prod", {});
    ASSERT_TRUE(waitUntil([&] { return events.count("didAutoLogin:1005") == 1; }));
    EXPECT_FALSE(restarted.isLoggedIn());
    EXPECT_TRUE(other.isLoggedIn());
}

TEST(ImSessionTest, SharedClientCanBeReplaced)
{
    ImWorld world;
    auto client = std::make_unique<LocalImClient>(*world.service, world.dir.filePath("shared"));
    LocalImClient *raw = client.get();
    ImClient::setShared(std::move(client));
    EXPECT_EQ(&ImClient::shared(), raw);
    EXPECT_EQ(&ImClient::shared().chatManager(), static_cast<ImChatManager *>(raw));
    ImClient::setShared(nullptr);
}

} // namespace

namespace {

TEST(ImSessionTest, LostConnectionReconnectsAndCollectsWhatWasMissed)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    LocalImClient &b = world.user("2002");
    RecordingListener &events = world.listenerOf(b);
    events.events.clear();

    world.service->interruptConnection("2002");
    a.sendMessage(ImMessage::make("2002", ImConversationType::Chat, ImMessageBody::textBody("during the gap")));
    ASSERT_TRUE(waitUntil([&] { return events.count("reconnected:0") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return events.offline.size() + events.received.size() == 1; }));
    EXPECT_TRUE(b.isLoggedIn());
    EXPECT_EQ(events.events.mid(0, 2), (QStringList{"connection:1", "reconnecting"}));
    EXPECT_TRUE(events.events.contains("connection:0"));

    world.service->injectFault(ImFault::Login, ImErrorCode::ServerNotReachable);
    world.service->interruptConnection("2002");
    ASSERT_TRUE(waitUntil([&] { return events.count("reconnected:1003") == 1; }));
    EXPECT_FALSE(b.isLoggedIn());
}

TEST(ImSyncTest, WaitsForAnOperationFromABackgroundThreadAndFromTheMainThread)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    world.user("2002");
    ASSERT_FALSE(imWaitDone([&](ImDone done) { a.blockBuddy("2002", 0, done); }));

    std::pair<QStringList, ImError> fromWorker;
    std::atomic<bool> workerDone{false};
    QThread *worker = QThread::create([&] {
        fromWorker = imWait<QStringList>([&](ImCompletion<QStringList> done) { a.fetchBlockedList(done); });
        workerDone = true;
    });
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return workerDone.load(); }));
    worker->wait();
    delete worker;
    EXPECT_FALSE(fromWorker.second);
    EXPECT_EQ(fromWorker.first, QStringList{"2002"});

    const auto [rooms, error] = imWait<ImChatroomPage>(
        [&](ImCompletion<ImChatroomPage> done) { a.fetchChatrooms("", -1, done); });
    EXPECT_FALSE(error);
}

} // namespace
