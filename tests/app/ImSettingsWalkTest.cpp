// A walk through the IM profile and settings screens in the started app, against the
// sample back end and the embedded IM service: 钱多多 (2003, not a contact) writes to 张三
// from a second IM client; 张三 opens her profile as the chat screen does for a sender
// without a contact row, asks to exchange cards, then goes through the IM settings and
// logs out from there. With EXH_WALK_SHOTS set, each step is saved there as a PNG.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/FeatureScreens.h"
#include "baas/Baas.h"
#include "baas/local/LocalBaasClient.h"
#include "core/model/TableRecords.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "exhibitions/KIVRewardRelationViewController.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "imcontacts/SettingsViewController.h"
#include "imcontacts/UserProfileViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/PendingApplyList.h"
#include "tests/im/ImTestSupport.h"
#include "support/RequestWaits.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <gtest/gtest.h>

namespace {

class Walk
{
public:
    explicit Walk(QWidget *window)
        : m_window(window)
        , m_dir(qEnvironmentVariable("EXH_WALK_SHOTS"))
    {
    }
    // Saves the window when shots are asked for; the grab itself must always work.
    void shot(const QString &name)
    {
        drainEvents();
        const QPixmap image = m_window->grab();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        if (!m_dir.isEmpty() && QDir().mkpath(m_dir))
            image.save(QDir(m_dir).filePath(name + QStringLiteral(".png")));
    }

private:
    QWidget *m_window;
    QString m_dir;
};

QWidget *openAlert(QWidget *window)
{
    QWidget *alert = nullptr;
    waitUntil([&] {
        const QList<QWidget *> open = WidgetAlertPresenter::openAlerts(window);
        alert = open.isEmpty() ? nullptr : open.last();
        return alert != nullptr;
    });
    return alert;
}

} // namespace

TEST(ImSettingsWalkTest, ProfileCardExchangeSettingsAndLogout)
{
    Alerts::install(std::make_shared<WidgetAlertPresenter>());
    ActionSheets::install(std::make_shared<RecordingActionSheetPresenter>());
    SecureStore::install(std::make_unique<MemorySecureStore>());
    UserDefaults::standard().clear();
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    QTemporaryDir dir;
    TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
    LocalImService service(dir.filePath(QStringLiteral("im")));
    service.registerUser(QStringLiteral("1024"), QStringLiteral("pw"));
    service.registerUser(QStringLiteral("2003"), QStringLiteral("pw"));
    ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("app"))));
    auto &app = static_cast<LocalImClient &>(ImClient::shared());
    LocalImClient qian(service, dir.filePath(QStringLiteral("qian")));
    {
        FeatureScreens::registerAll();
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        PhoneWindow *window = delegate.window();
        Walk walk(window);

        // 张三 logged in on the back end and the IM service, as after a login.
        ASSERT_FALSE(ImWorld::login(app, QStringLiteral("1024"), QStringLiteral("pw")));
        UserDefaults::standard().setValue(SessionKeys::kLoginUserId, QStringLiteral("1024"));
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), true);
        drainEvents();
        // The home tab's reward billboard pops up once; close it as the user would.
        KIVRewardRelationViewController *reward = nullptr;
        waitUntil([&] {
            const auto found = window->findChildren<KIVRewardRelationViewController *>();
            reward = found.isEmpty() ? nullptr : found.first();
            return reward && reward->isVisible();
        }, 2000);
        if (reward)
            reward->dismissViewController(false);
        waitForReplies(); // the tabs' first requests after the login

        // 钱多多 writes with her identity in the message.
        ASSERT_FALSE(ImWorld::login(qian, QStringLiteral("2003"), QStringLiteral("pw")));
        qian.sendMessage(ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat,
                                         ImMessageBody::textBody(QStringLiteral("你好,我是钱多多")),
                                         {{QStringLiteral("userInfo"), QStringLiteral("2003|钱多多|upload/avatar/2003.png")}}));
        ASSERT_TRUE(waitUntil([] {
            return TableStore::shared().count<UserMini4List>(TableCondition::where(QStringLiteral("lId"), 2003)) == 1;
        }));

        // Her avatar in the chat opens her profile.
        NavigationController *nav = delegate.navigationController();
        ASSERT_NE(nav, nullptr);
        auto *profile = dynamic_cast<UserProfileViewController *>(ScreenRegistry::push(
            nav->topViewController(), QStringLiteral("UserProfileViewController"),
            {{QStringLiteral("username"), QString()}, {QStringLiteral("lId"), 2003}}, false));
        ASSERT_NE(profile, nullptr);
        drainEvents();
        EXPECT_EQ(profile->usernameLabel()->text(), QStringLiteral("钱多多"));
        walk.shot(QStringLiteral("01-profile"));

        // She has asked for 张三's card already, so his request completes the exchange.
        backend.withLock([&] { sampleApplyForCard(backend, 2003, 1024, QString()); });
        profile->exchangeButton()->click();
        QWidget *alert = openAlert(window);
        ASSERT_NE(alert, nullptr);
        walk.shot(QStringLiteral("02-exchange-message"));
        ASSERT_TRUE(WidgetAlertPresenter::tapButton(alert, 1));
        ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/addContacts")) == 1; }));
        const auto sent = backend.requests(QStringLiteral("/app/addContacts")).first().fields;
        EXPECT_EQ(sent.value(QStringLiteral("p.id")), QStringLiteral("2003"));
        EXPECT_EQ(sent.value(QStringLiteral("p.option")), QStringLiteral("1"));
        EXPECT_EQ(sent.value(QStringLiteral("p.str1")), QStringLiteral("1024 申请与你交换名片"));
        // The contacts tab has downloaded the user's contacts meanwhile: one of them is asked.
        const TableCondition asked = TableCondition::where(QStringLiteral("inviteFlag"), 1);
        ASSERT_TRUE(waitUntil([&] { return TableStore::shared().count<ContactsDetail>(asked) == 1; }));
        EXPECT_EQ(TableStore::shared().search<ContactsDetail>(asked).first().user_id, 2003);
        walk.shot(QStringLiteral("03-exchange-sent"));

        // The settings list and the screens behind it.
        ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { app.blockBuddy(QStringLiteral("2003"), 0, done); }));
        auto *settings = dynamic_cast<SettingsViewController *>(
            ScreenRegistry::push(profile, QStringLiteral("SettingsViewController"), {}, false));
        ASSERT_NE(settings, nullptr);
        walk.shot(QStringLiteral("04-settings"));
        const QList<QPair<int, QString>> rows{{1, QStringLiteral("05-push-options")},
                                              {2, QStringLiteral("06-blacklist")},
                                              {3, QStringLiteral("07-version")},
                                              {6, QStringLiteral("08-push-nickname")},
                                              {8, QStringLiteral("09-profile-editor")}};
        for (const auto &[row, name] : rows) {
            settings->tableView()->tapRow({0, row});
            // The screen is pushed and its first fetches are answered.
            waitUntil([&] { return nav->topViewController() != settings; });
            waitForReplies();
            EXPECT_NE(nav->topViewController(), settings) << row;
            walk.shot(name);
            nav->popToViewController(settings, false);
            drainEvents();
        }

        // Logging out here ends the whole session, not only the IM side.
        PendingApplyList::shared().clear();
        QList<bool> states;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("loginStateChange"),
                                                        [&](const Notification &n) { states << n.object.toBool(); });
        settings->logoutButton()->click();
        ASSERT_TRUE(waitUntil([] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/logout")) == 1; }));
        EXPECT_EQ(states, QList<bool>{false});
        EXPECT_FALSE(app.isLoggedIn());
        EXPECT_EQ(TableStore::shared().count<UserMini4List>(), 0);
        EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 0);
        EXPECT_TRUE(SecureStore::shared().value(SessionKeys::kCookie).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; }));
        walk.shot(QStringLiteral("10-logged-out"));
        NotificationCenter::defaultCenter().removeObserver(&observer);
    }
    ImClient::setShared(nullptr);
    Alerts::install(std::make_shared<RecordingAlertPresenter>());
    qunsetenv("EXH_BASE_URL");
}
