// A start after a login whose automatic login cannot finish: the keyring forgot the
// credentials, the chat server cannot be reached, or the back end refuses the stored
// credentials. The user is logged out on both sides for the run, and nothing of the
// user's data goes: the same user's next login finds it.
#include "app/FeatureScreens.h"
#include "core/model/TableRecords.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "core/store/SyncTimeStamps.h"
#include "core/store/TableStore.h"
#include "core/util/CredentialCipher.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "tests/im/ImTestSupport.h"
#include "ui/XXTabBarView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include "support/RequestWaits.h"
#include "support/TypedLogin.h"
#include "support/VisibleButton.h"

namespace {

const qint64 kStamp = 1700000000000;

int loginFlag()
{
    return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag();
}

class AutoLoginStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Alerts::install(alerts);
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        FeatureScreens::registerAll();
    }
    void TearDown() override
    {
        quit();
        qunsetenv("EXH_BASE_URL");
    }

    // A device that has never run the app, and an IM service that knows 张三 and 李四.
    void newDevice()
    {
        quit();
        service.reset();
        dir = std::make_unique<QTemporaryDir>();
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        TableStore::useDirectory(dir->filePath(QStringLiteral("db")));
        service = std::make_unique<LocalImService>(dir->filePath(QStringLiteral("im")));
        service->setBackEndOwnsPasswords(true);
        service->registerUser(QStringLiteral("1024"), QStringLiteral("set-by-the-back-end"));
        service->registerUser(QStringLiteral("1025"), QStringLiteral("1025-pw"));
    }

    // Starts the app as main() does, on the same data folder as every start before.
    void start()
    {
        delegate.reset();
        ImClient::setShared(nullptr);
        ImClient::setShared(std::make_unique<LocalImClient>(*service, dir->filePath(QStringLiteral("client"))));
        ImClient::shared().chatManager().addListener(&imEvents);
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
        ASSERT_TRUE(waitUntil([&] { return !main()->hasPendingFaces(); }));
        // The home tab's reward pop-up comes with its billboard's reply; it goes away as a
        // person would close it.
        ASSERT_TRUE(waitForReplies());
        if (ViewController *presented = delegate->navigationController()->presentedViewController())
            presented->dismissViewController(false);
    }

    void quit()
    {
        delegate.reset();
        ImClient::setShared(nullptr);
        imEvents.events.clear();
    }

    MainViewController *main() const { return delegate->mainController(); }
    ImChatManager &chat() const { return ImClient::shared().chatManager(); }

    // 张三 logs in through the "我" tab's "登录".
    void logInFromTheProfileTab()
    {
        main()->tabBarView()->tabBarButtons().at(3)->click();
        drainEvents();
        QPushButton *login = visibleButton(main()->profileVC(), QStringLiteral("登录"));
        ASSERT_NE(login, nullptr);
        QTest::mouseClick(login, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return dynamic_cast<LoginViewController *>(delegate->navigationController()->topViewController()) != nullptr;
        }));
        auto *screen = static_cast<LoginViewController *>(delegate->navigationController()->topViewController());
        typeLoginAndTap(screen);
        ASSERT_TRUE(waitUntil([] { return loginFlag() == 1; }, 10000)) << alerts->messages().join('|').toStdString();
        ASSERT_TRUE(chat().isLoggedIn());
        drainEvents();
    }

    // What a sync leaves: a card in the holder, a card group, a pending card exchange, a
    // friend, a known sender and the six time stamps.
    void seedSyncedData()
    {
        TableStore &tables = TableStore::shared();
        ContactsDetail card;
        card.lId = 9001;
        card.user_id = 1025;
        ASSERT_TRUE(tables.insert(card));
        ASSERT_TRUE(tables.insert(ContactsGroupDetail{9002, QStringLiteral("客户"), 0, 0, 0}));
        ContactsPendingBean pending;
        pending.lId = 9003;
        pending.user_id = 1026;
        pending.name = QStringLiteral("王五");
        ASSERT_TRUE(tables.insert(pending));
        FriendDetail buddy;
        buddy.lId = 9004;
        buddy.name = QStringLiteral("李四");
        ASSERT_TRUE(tables.insert(buddy));
        ASSERT_TRUE(tables.insert(UserMini4List{9005, QStringLiteral("钱多多"), QString()}));
        for (const QString &key : SyncTimeStamps::allKeys())
            UserDefaults::standard().setValue(key, QVariant(kStamp));
        UserDefaults::standard().synchronize();
    }

    // The time stamps as the last run left them (its own syncs may have moved the seeded
    // ones); looked at only while no sync can have run since.
    QHash<QString, qint64> stampsAtQuit;

    // The time stamps are looked at only while no sync can have run.
    void expectSyncedDataKept(const char *when, bool withStamps)
    {
        SCOPED_TRACE(when);
        TableStore &tables = TableStore::shared();
        const auto one = [](int id) { return TableCondition::where(QStringLiteral("lId"), id); };
        EXPECT_EQ(tables.count<ContactsDetail>(one(9001)), 1);
        EXPECT_EQ(tables.count<ContactsGroupDetail>(one(9002)), 1);
        EXPECT_EQ(tables.count<ContactsPendingBean>(one(9003)), 1);
        EXPECT_EQ(tables.count<FriendDetail>(one(9004)), 1);
        EXPECT_EQ(tables.count<UserMini4List>(one(9005)), 1);
        for (const QString &key : SyncTimeStamps::allKeys())
            EXPECT_TRUE(!withStamps || UserDefaults::standard().value(key).toLongLong() == stampsAtQuit.value(key))
                << key.toStdString() << " = " << UserDefaults::standard().value(key).toLongLong();
        EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserId), QStringLiteral("1024"));
    }

    // Every login-dependent tab shows its logged-out face, and the IM client is logged out
    // with it: no unread badge of a session that is not there.
    void expectLoggedOutOnBothSides()
    {
        EXPECT_EQ(loginFlag(), 0);
        for (ViewController *tab : {main()->chatListVC(), main()->contactsVC(), main()->profileVC()})
            EXPECT_NE(visibleButton(tab, QStringLiteral("登录")), nullptr) << tab->title().toStdString();
        EXPECT_FALSE(chat().isLoggedIn());
        EXPECT_EQ(main()->chatListVC()->tabBarItem()->badgeValue().value_or(QString()), QString());
        EXPECT_TRUE(chat().isAutoLoginEnabled()); // no one turned it off
    }

    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    SampleBackend backend;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LocalImService> service;
    std::unique_ptr<AppDelegate> delegate;
    RecordingListener imEvents;
};

TEST_F(AutoLoginStartTest, AStartThatCannotLogInKeepsTheUsersDataAndLogsOutBothSides)
{
    enum Cause { NoKeyring, ChatServerUnreachable, StoredCredentialsRefused };
    const struct
    {
        const char *name;
        Cause cause;
        QString alert; // shown at the start; empty: none
    } cases[] = {
        {"no keyring: the credentials are gone", NoKeyring, QString()},
        {"the chat server cannot be reached", ChatServerUnreachable, QStringLiteral("自动登录失败,请重新登录")},
        {"the back end refuses the stored credentials", StoredCredentialsRefused, QStringLiteral("用户名或密码错误")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first run: 张三 logs in and syncs; he quits logged in.
        newDevice();
        start();
        logInFromTheProfileTab();
        if (HasFatalFailure())
            return;
        seedSyncedData();
        const QString storedName = SecureStore::shared().value(SessionKeys::kLoginUserName);
        // The logged-in tabs' first requests are answered before the quit: a reply landing
        // later would move a time stamp after it was taken.
        ASSERT_TRUE(waitForReplies());
        quit();
        for (const QString &key : SyncTimeStamps::allKeys())
            stampsAtQuit.insert(key, UserDefaults::standard().value(key).toLongLong());
        // 李四 writes meanwhile: the messages wait for 张三's next IM login.
        auto lisi = std::make_unique<LocalImClient>(*service, dir->filePath(QStringLiteral("lisi")));
        ASSERT_FALSE(ImWorld::login(*lisi, QStringLiteral("1025"), QStringLiteral("1025-pw")));
        for (int i = 0; i < 3; ++i)
            lisi->sendMessage(ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat,
                                              ImMessageBody::textBody(QStringLiteral("在吗")), {}));
        drainEvents();

        switch (c.cause) {
        case NoKeyring:
            SecureStore::install(std::make_unique<MemorySecureStore>());
            break;
        case ChatServerUnreachable:
            service->injectFault(ImFault::Login, ImErrorCode::ServerNotReachable);
            break;
        case StoredCredentialsRefused:
            SecureStore::shared().setValue(SessionKeys::kLoginUserPassword,
                                           CredentialCipher::encrypt(QStringLiteral("13800000000changed")));
            break;
        }
        const int verifies = backend.requestCount(QStringLiteral("/auth/verify"));
        alerts->clear();

        // The second run.
        start();
        // Without a keyring the IM client's session token is gone too: it does not try at all.
        if (c.cause != NoKeyring) {
            ASSERT_TRUE(waitUntil([&] { return imEvents.events.join(',').contains(QStringLiteral("didAutoLogin")); }));
            ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/auth/verify")) > verifies; }));
        }
        ASSERT_TRUE(waitUntil([&] { return !chat().isLoggedIn() && !alerts->shown().empty() == !c.alert.isEmpty(); }));
        ASSERT_TRUE(waitForReplies()); // the silent login's answer and the tabs' refresh
        if (c.alert.isEmpty())
            EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
        else
            EXPECT_TRUE(alerts->messages().contains(c.alert)) << alerts->messages().join('|').toStdString();
        expectLoggedOutOnBothSides();
        expectSyncedDataKept("after the start", true);
        if (c.cause != NoKeyring) { // the session values stay stored
            EXPECT_EQ(SecureStore::shared().value(SessionKeys::kLoginUserName), storedName);
        }

        // The same user's next login finds everything.
        logInFromTheProfileTab();
        if (HasFatalFailure())
            return;
        expectSyncedDataKept("after the next login", false);
        EXPECT_EQ(main()->chatListVC()->tabBarItem()->badgeValue().value_or(QString()), QStringLiteral("3"));
        quit();
        lisi.reset();
    }
}

} // namespace
