// Login and session cases of the embedded client that need its service's controls: injected
// faults, the service's own password and account handling, its session file and tokens,
// cut connections.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "im/ImClient.h"
#include "tests/im/ImTestSupport.h"

namespace {

// Exercises login, automatic login, logoff and reconnection of the embedded client by steering its
// service: a test injects a fault, changes an account, writes a session file or cuts a connection,
// then checks the error and the state left behind. An injected fault hits the next matching
// operation and is then used up, so it is set just before that operation. Login and logoff hand
// back their error directly, while events that come unasked are awaited through a recording
// listener. Automatic login starts from registerSdk, so those tests build further clients on a
// chosen data folder.
TEST(ImSessionLocalTest, InjectedLoginFaultsCarryTheirCodes)
{
    ImWorld world;
    world.service->registerUser("2001", "secret");
    LocalImClient &client = world.device("phone");
    for (const ImErrorCode fault :
         {ImErrorCode::ServerNotReachable, ImErrorCode::ServerTimeout, ImErrorCode::NetworkUnavailable}) {
        world.service->injectFault(ImFault::Login, fault);
        const ImError error = ImWorld::login(client, "2001", "secret");
        EXPECT_TRUE(error.is(fault)) << int(fault) << ": got " << error.code;
        EXPECT_FALSE(error.description.isEmpty()) << int(fault);
        EXPECT_FALSE(client.isLoggedIn()) << int(fault);
    }
    // The password was right all along, so the failures came from the faults, and none of them
    // outlasts its own attempt.
    EXPECT_FALSE(ImWorld::login(client, "2001", "secret"));
}

TEST(ImSessionLocalTest, FailedLogoffLeavesTheLoginAsItWas)
{
    ImWorld world;
    LocalImClient &user = world.user("2001");
    world.service->injectFault(ImFault::Logoff, ImErrorCode::ServerTimeout);
    EXPECT_TRUE(ImWorld::logoff(user).is(ImErrorCode::ServerTimeout));
    EXPECT_TRUE(user.isLoggedIn());
    // The failed attempt used up the fault and kept the session, so there is still a login for
    // this call to end.
    EXPECT_FALSE(ImWorld::logoff(user));
    EXPECT_FALSE(user.isLoggedIn());
}

TEST(ImSessionLocalTest, ServiceWhoseBackEndOwnsPasswordsTakesAChangedPassword)
{
    // The app's own service cannot hear the back end change a password; the app logs in
    // only after the back end checked it, so the service takes the new one.
    ImWorld world;
    // 2001 was not registered beforehand; this lets its first login create the account.
    world.service->setAutoRegister(true);
    world.service->setBackEndOwnsPasswords(true);
    LocalImClient &client = world.device("phone");
    EXPECT_FALSE(ImWorld::login(client, "2001", "before"));
    ImWorld::logoff(client);
    // A different password is accepted and replaces the first one. An empty one is still refused
    // below.
    EXPECT_FALSE(ImWorld::login(client, "2001", "after"));
    ImWorld::logoff(client);
    EXPECT_TRUE(ImWorld::login(client, "2001", "").is(ImErrorCode::AuthenticationFailed));

    world.service->setBackEndOwnsPasswords(false);
    // With the service checking passwords again, the replaced one no longer works.
    EXPECT_TRUE(ImWorld::login(client, "2001", "before").is(ImErrorCode::AuthenticationFailed));
}

TEST(ImSessionLocalTest, InjectedLogoffError1002LeavesBothSidesLoggedOff)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    LocalImClient &b = world.user("2002");
    // Unlike the time-out in the test above, this code means that there is no login left, so the
    // client drops its session although it reports an error.
    world.service->injectFault(ImFault::Logoff, ImErrorCode::UserNotLoggedIn);
    EXPECT_TRUE(ImWorld::logoff(b).is(ImErrorCode::UserNotLoggedIn));
    EXPECT_FALSE(b.isLoggedIn());
    EXPECT_FALSE(world.service->isOnline("2002"));

    // What is sent meanwhile waits for the next login.
    a.sendMessage(ImMessage::make("2002", ImConversationType::Chat, ImMessageBody::textBody("later")));
    // The send has to be complete before b logs in; otherwise the message could arrive live and
    // land in received instead of offline.
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(a).sent.size() == 1; }));
    ASSERT_FALSE(ImWorld::login(b, "2002", "2002-pw"));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).offline.size() == 1; }));
}

TEST(ImSessionLocalTest, DamagedSessionFileMeansNoAutomaticLogin)
{
    ImWorld world;
    const QString dir = world.dir.filePath("damaged");
    // The folder is made by hand because the file has to be there before the client starts.
    QDir().mkpath(dir);
    QFile file(dir + "/session.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off inside an array, so it does not parse, and its token is a number.
    file.write("{\"username\": \"../../etc\", \"token\": 5, \"options\": [");
    file.close();

    LocalImClient client(*world.service, dir);
    RecordingListener events;
    client.chatManager().addListener(&events);
    // A damaged session file costs the automatic login, not the start itself: registration still
    // succeeds and no event is reported.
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
    // This file parses and asks for automatic login, so the attempt is made and its refusal
    // reported, where the damaged one stayed silent.
    ASSERT_TRUE(waitUntil([&] { return hostileEvents.count("didAutoLogin:404") == 1; }));
    EXPECT_FALSE(hostile.isLoggedIn());
    // Two steps up from a folder inside damaged lead to the test's directory: damaged/x/../../etc
    // is an etc beside damaged.
    EXPECT_FALSE(QFileInfo::exists(world.dir.filePath("etc")));
}

TEST(ImSessionLocalTest, RemovalFromTheServerIsReported)
{
    ImWorld world;
    LocalImClient &client = world.user("2001");
    world.service->removeUserFromServer("2001");
    // The client is told while it is online and loses its session. The login below then fails with
    // the right password because the account is gone.
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(client).count("removedFromServer") == 1; }));
    EXPECT_FALSE(client.isLoggedIn());
    EXPECT_TRUE(ImWorld::login(client, "2001", "2001-pw").is(ImErrorCode::UserNotFound));
}

TEST(ImSessionLocalTest, AutomaticLoginWithAStaleTokenReportsTheError)
{
    ImWorld world;
    LocalImClient &client = world.user("2001");
    // This has to be set while the client still exists, since the restarted one learns of it from
    // what was saved in the folder.
    client.setAutoLoginEnabled(true);
    // Copied before the devices are cleared, because the client reference is dead after that.
    const QString dir = client.dataDir();
    world.devices.clear();
    world.listeners.clear();
    // Logging in elsewhere renews the token, so this device's one is stale.
    LocalImClient &other = world.device("other");
    ASSERT_FALSE(ImWorld::login(other, "2001", "2001-pw"));

    // The same folder and secure store make this the old device again. The world keeps the store,
    // so it outlived the first client, and this one merely borrows it.
    LocalImClient restarted(*world.service, dir, world.secureStores[dir].get());
    RecordingListener events;
    restarted.chatManager().addListener(&events);
    restarted.registerSdk("org#app", "exhibition_prod", {});
    ASSERT_TRUE(waitUntil([&] { return events.count("didAutoLogin:1005") == 1; }));
    EXPECT_FALSE(restarted.isLoggedIn());
    // The refused automatic login must not push out the device that holds the current session.
    EXPECT_TRUE(other.isLoggedIn());
}

TEST(ImSessionLocalTest, SharedClientCanBeReplaced)
{
    ImWorld world;
    auto client = std::make_unique<LocalImClient>(*world.service, world.dir.filePath("shared"));
    // Kept for the comparisons below, as the unique_ptr is empty once ownership has moved.
    LocalImClient *raw = client.get();
    ImClient::setShared(std::move(client));
    EXPECT_EQ(&ImClient::shared(), raw);
    // The client is its own chat manager. The cast gives the address of that base, which may
    // differ from the object's own.
    EXPECT_EQ(&ImClient::shared().chatManager(), static_cast<ImChatManager *>(raw));
    // The shared client refers to this test's service, so it is given up before the world is
    // destroyed.
    ImClient::setShared(nullptr);
}

TEST(ImSessionLocalTest, LostConnectionReconnectsAndCollectsWhatWasMissed)
{
    ImWorld world;
    LocalImClient &a = world.user("2001");
    LocalImClient &b = world.user("2002");
    RecordingListener &events = world.listenerOf(b);
    // Drops the events of the first login, so that the first two entries checked below belong to
    // the interruption.
    events.events.clear();

    world.service->interruptConnection("2002");
    a.sendMessage(ImMessage::make("2002", ImConversationType::Chat, ImMessageBody::textBody("during the gap")));
    ASSERT_TRUE(waitUntil([&] { return events.count("reconnected:0") == 1; }));
    // The message may come with the catch-up or live, depending on how soon b is back. The sum
    // accepts either way, but just one copy.
    ASSERT_TRUE(waitUntil([&] { return events.offline.size() + events.received.size() == 1; }));
    EXPECT_TRUE(b.isLoggedIn());
    // The order is fixed for these two only; the return to connection:0 may come at a later place.
    EXPECT_EQ(events.events.mid(0, 2), (QStringList{"connection:1", "reconnecting"}));
    EXPECT_TRUE(events.events.contains("connection:0"));

    // Reconnecting logs in again, so a login fault makes it fail. The session then ends instead of
    // staying half open.
    world.service->injectFault(ImFault::Login, ImErrorCode::ServerNotReachable);
    world.service->interruptConnection("2002");
    ASSERT_TRUE(waitUntil([&] { return events.count("reconnected:1003") == 1; }));
    EXPECT_FALSE(b.isLoggedIn());
}

} // namespace
