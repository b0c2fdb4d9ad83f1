// What the embedded service and client leave on disk: no password and no session token in
// any form; passwords as salted slow hashes, rows of earlier versions moved over at login.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "im/local/ImSqlDatabase.h"
#include "im/local/PasswordHash.h"
#include "support/SecretScan.h"
#include "tests/im/ImTestSupport.h"

namespace {

// Shaped like the enciphered name and password the app uses as the IM password.
const QString kCredential = QStringLiteral("q3A+0/zW7Ot5Ps9iG1sR1o/f6V==");

// A file that cannot be opened gives an empty object, which has no token either. Callers therefore
// also check the username, to show that a real file was read.
QJsonObject sessionFile(const QString &dataDir)
{
    QFile file(dataDir + QStringLiteral("/session.json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Reads the row straight from the service's database, past the service itself. The tests call it
// after the service is reset, so they see what was really left on disk. An unknown user gives an
// empty object.
QJsonObject accountRow(const QString &serviceDir, const QString &username)
{
    ImSqlDatabase db(serviceDir + QStringLiteral("/service.sqlite"));
    const auto rows = db.select(QStringLiteral("SELECT json FROM state WHERE kind = 'account' AND id = ?"), {username});
    return rows.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(rows[0][0].toByteArray()).object();
}

TEST(PasswordHashTest, ChecksOnlyTheHashedPassword)
{
    // The iteration count becomes part of the stored text, as the prefix below shows. A small
    // count keeps the test quick.
    const PasswordHash hasher(50);
    const QString stored = hasher.hash(kCredential);
    ASSERT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$50$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(kCredential));
    EXPECT_NE(hasher.hash(kCredential), stored); // a salt of its own each time

    QString tampered = stored;
    // Puts in B where an A stands and A otherwise, so the text is sure to change while its length
    // and layout stay the same.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == QLatin1Char('A') ? 'B' : 'A';
    const struct
    {
        const char *name;
        QString password;
        QString stored;
        bool accepted;
    } cases[] = {
        {"right password", kCredential, stored, true},
        {"wrong password", kCredential + "x", stored, false},
        {"empty password", QString(), stored, false},
        {"changed hash", kCredential, tampered, false},
        {"clear text is no hash", kCredential, kCredential, false},
        {"unreasonable count", kCredential, QString(stored).replace("$50$", "$999999999$"), false},
        {"empty stored text", kCredential, QString(), false},
    };
    // verify is static and gets no hasher, so salt and count have to come from the stored text.
    // That is why a malformed text or an absurd count must be refused there.
    for (const auto &c : cases)
        EXPECT_EQ(PasswordHash::verify(c.password, c.stored), c.accepted) << c.name;

    // A hash is due for renewal when its count differs from the hasher's, here 50 against 60, or
    // when the stored text is no hash at all.
    EXPECT_FALSE(hasher.needsRehash(stored));
    EXPECT_TRUE(PasswordHash(60).needsRehash(stored));
    EXPECT_TRUE(hasher.needsRehash(kCredential));
}

TEST(ImCredentialsAtRestTest, LoginLeavesNoPasswordOrTokenInAnyFile)
{
    // The app's own service: accounts come with the first login, the back end owns passwords.
    ImWorld world;
    world.service->setAutoRegister(true);
    world.service->setBackEndOwnsPasswords(true);
    LocalImClient &client = world.device(QStringLiteral("phone"));
    client.setAutoLoginEnabled(true);
    // Nobody registered 1024 before; the service creates the account during this login.
    ASSERT_FALSE(ImWorld::login(client, QStringLiteral("1024"), kCredential));
    const QString token = client.loginInfo().value(QStringLiteral("token")).toString();
    // Scanning the files for an empty token would prove nothing.
    ASSERT_FALSE(token.isEmpty());
    // The token is allowed in one place, the secure store belonging to this client's data
    // directory.
    EXPECT_EQ(world.secureStores[client.dataDir()]->value(LocalImClient::tokenKey()), token);

    // Running (the write-ahead log holds the latest rows) and after the app quit.
    EXPECT_EQ(listed(filesHoldingSecret(world.dir.path(), kCredential)), "");
    EXPECT_EQ(listed(filesHoldingSecret(world.dir.path(), token)), "");
    // Clients are built on a reference to the service, so they go before it. Resetting the service
    // closes its database, and the scans that follow see the files in their final state.
    world.devices.clear();
    world.listeners.clear();
    world.service.reset();
    EXPECT_EQ(listed(filesHoldingSecret(world.dir.path(), kCredential)), "");
    EXPECT_EQ(listed(filesHoldingSecret(world.dir.path(), token)), "");
    // Finding the hash shows that the login really stored something for the password, so the empty
    // scans are not due to a missing row.
    EXPECT_TRUE(accountRow(world.dir.filePath("service"), "1024")["passwordHash"].toString().startsWith("pbkdf2-sha256$"));
}

TEST(ImCredentialsAtRestTest, NextLaunchLogsInWithTheTokenOnlyWhileTheSecureStoreKeepsIt)
{
    // Both rounds run the same steps and differ only in whether the token is still in the secure
    // store at the second launch.
    for (const bool storeLasts : {true, false}) {
        SCOPED_TRACE(storeLasts ? "lasting secure store" : "secure store of one run");
        ImWorld world;
        LocalImClient &client = world.user(QStringLiteral("2001"));
        client.setAutoLoginEnabled(true);
        const QString dir = client.dataDir();
        // Taken before the restart, because the final scan still has to look for this first token.
        const QString token = client.loginInfo().value(QStringLiteral("token")).toString();
        EXPECT_FALSE(sessionFile(dir).contains(QStringLiteral("token")));
        EXPECT_EQ(sessionFile(dir)["username"].toString(), QStringLiteral("2001"));
        if (!storeLasts) // what a store without a system keyring holds at the next launch
            world.secureStores[dir]->remove(LocalImClient::tokenKey());

        std::unique_ptr<ImClient> restarted = world.restart(client);
        RecordingListener events;
        // The listener has to be in place before registerSdk, since the automatic login started
        // there reports its result only through an event.
        restarted->chatManager().addListener(&events);
        restarted->registerSdk(QStringLiteral("org#app"), QStringLiteral("exhibition_prod"), {});
        if (storeLasts) {
            ASSERT_TRUE(waitUntil([&] { return events.count(QStringLiteral("didAutoLogin:0")) == 1; }));
            EXPECT_TRUE(restarted->chatManager().isLoggedIn());
        } else {
            // Nothing to log in with: the launch starts logged out, and no file stood in.
            drainEvents();
            // There is no event to wait for when nothing should happen, so the event loop is
            // drained first and the list must then still be empty.
            EXPECT_TRUE(events.events.isEmpty()) << events.events.join(' ').toStdString();
            EXPECT_FALSE(restarted->chatManager().isLoggedIn());
        }
        EXPECT_EQ(listed(filesHoldingSecret(world.dir.path(), token)), "");
    }
}

TEST(ImCredentialsAtRestTest, TokenOfAnEarlierSessionFileMovesToTheSecureStore)
{
    ImWorld world;
    LocalImClient &client = world.user(QStringLiteral("2001"));
    // A copy, because the client that owns the directory is destroyed below while its path is
    // still needed.
    const QString dir = client.dataDir();
    const QString token = client.loginInfo().value(QStringLiteral("token")).toString();
    // The client has to be gone before its session file is replaced by hand. The service stays, as
    // it must still accept the token it issued.
    world.devices.clear();
    world.listeners.clear();
    // With this entry removed, the file written next is the only source of the token, so finding
    // it in the store later proves that it was moved.
    world.secureStores[dir]->remove(LocalImClient::tokenKey());
    // The session file as earlier versions wrote it.
    QFile file(dir + QStringLiteral("/session.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{"username", "2001"}, {"token", token}, {"options", QJsonObject{{"autoLogin", true}}}})
                   .toJson());
    file.close();

    // Constructing the client is enough to move the token: the three checks below come before
    // registerSdk. The login after them shows that the moved token still works.
    LocalImClient restarted(*world.service, dir, world.secureStores[dir].get());
    EXPECT_FALSE(sessionFile(dir).contains(QStringLiteral("token")));
    EXPECT_EQ(sessionFile(dir)["username"].toString(), QStringLiteral("2001"));
    EXPECT_EQ(world.secureStores[dir]->value(LocalImClient::tokenKey()), token);
    RecordingListener events;
    restarted.chatManager().addListener(&events);
    restarted.registerSdk(QStringLiteral("org#app"), QStringLiteral("exhibition_prod"), {});
    ASSERT_TRUE(waitUntil([&] { return events.count(QStringLiteral("didAutoLogin:0")) == 1; }));
}

TEST(ImCredentialsAtRestTest, AccountRowOfAnEarlierVersionLogsInAndIsRehashed)
{
    ImWorld world;
    const QString serviceDir = world.dir.filePath(QStringLiteral("old-service"));
    // SQLite creates the database file but not the directory it lies in.
    QDir().mkpath(serviceDir);
    {
        // The earlier form: password and token in the clear, rewritten at every login, so
        // older copies of the row lie in the file's free space too.
        ImSqlDatabase old(serviceDir + QStringLiteral("/service.sqlite"));
        old.exec(QStringLiteral("CREATE TABLE state (kind TEXT NOT NULL, id TEXT NOT NULL, json TEXT NOT NULL, "
                                "PRIMARY KEY (kind, id))"));
        // The primary key leaves one row after three rounds, that of the last: old-token-3 and the
        // nickname ending in 3, both used below.
        for (int login = 1; login <= 3; ++login) {
            const QJsonObject row{{"password", kCredential}, {"token", QStringLiteral("old-token-%1").arg(login)},
                                  {"buddies", QJsonArray{"2002"}}, {"nickname", QStringLiteral("老张 %1").arg(login)}};
            old.exec(QStringLiteral("INSERT OR REPLACE INTO state (kind, id, json) VALUES ('account', '2001', ?)"),
                     {QJsonDocument(row).toJson(QJsonDocument::Compact)});
        }
    }
    // Proves that the scan does find a clear password in such a database; without this the empty
    // results further down would mean little.
    ASSERT_FALSE(filesHoldingSecret(serviceDir, kCredential).isEmpty());

    world.service = std::make_unique<LocalImService>(serviceDir, &world.clock);
    // An unusual count, so that the prefix checked at the end can only come from a hash made by
    // this service.
    world.service->setPasswordHashIterations(1000);
    // The session of the earlier version goes on.
    LocalImClient &phone = world.device(QStringLiteral("phone"));
    // Of the three tokens only the last one written is still in the row.
    EXPECT_FALSE(world.service->loginWithToken(QStringLiteral("2001"), QStringLiteral("old-token-3"), &phone));
    world.service->disconnect(&phone);
    LocalImClient &client = world.device(QStringLiteral("tablet"));
    // The refusals are tried before the right password is ever given, so an account coming from
    // the old form must already turn away a wrong and an empty one.
    EXPECT_TRUE(ImWorld::login(client, QStringLiteral("2001"), kCredential + "x").is(ImErrorCode::AuthenticationFailed));
    EXPECT_TRUE(ImWorld::login(client, QStringLiteral("2001"), QString()).is(ImErrorCode::AuthenticationFailed));
    ASSERT_FALSE(ImWorld::login(client, QStringLiteral("2001"), kCredential));

    // The scan covers whole files, so the replaced copies in free space have to be gone as well,
    // not just the password in the current row.
    EXPECT_EQ(listed(filesHoldingSecret(serviceDir, kCredential)), "");
    world.devices.clear();
    world.listeners.clear();
    world.service.reset();
    EXPECT_EQ(listed(filesHoldingSecret(serviceDir, kCredential)), "");
    const QJsonObject row = accountRow(serviceDir, QStringLiteral("2001"));
    EXPECT_FALSE(row.contains(QStringLiteral("password")));
    EXPECT_FALSE(row.contains(QStringLiteral("token")));
    EXPECT_TRUE(row["passwordHash"].toString().startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    // Moving the row over may drop only the password and the token; nickname and buddies must come
    // through unchanged.
    EXPECT_EQ(row["nickname"].toString(), QStringLiteral("老张 3"));
    EXPECT_EQ(row["buddies"].toArray(), QJsonArray{"2002"});

    // The hash carries the next start.
    world.service = std::make_unique<LocalImService>(serviceDir, &world.clock);
    LocalImClient &again = world.device(QStringLiteral("again"));
    // The row now holds neither a clear password nor a token, so this new service can tell the
    // wrong password from the right one only by the stored hash.
    EXPECT_TRUE(ImWorld::login(again, QStringLiteral("2001"), QStringLiteral("123456")).is(ImErrorCode::AuthenticationFailed));
    EXPECT_FALSE(ImWorld::login(again, QStringLiteral("2001"), kCredential));
}

TEST(ImCredentialsAtRestTest, HashesOfAnotherCostAreReplacedAtLogin)
{
    ImWorld world;
    // The account is hashed with the count the world's service has at this point; the new count is
    // set only afterwards, so the stored hash is of another cost.
    world.service->registerUser(QStringLiteral("2001"), kCredential);
    world.service->setPasswordHashIterations(1200);
    LocalImClient &client = world.device(QStringLiteral("phone"));
    // A hash cannot be converted to another count without the password, which the service has in
    // hand only during a login like this one.
    ASSERT_FALSE(ImWorld::login(client, QStringLiteral("2001"), kCredential));
    world.devices.clear();
    world.listeners.clear();
    world.service.reset();
    EXPECT_TRUE(accountRow(world.dir.filePath("service"), "2001")["passwordHash"].toString().startsWith("pbkdf2-sha256$1200$"));
}

} // namespace
