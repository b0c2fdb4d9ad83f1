// A walk through the messages tab of the running app: log in as 张三 through the tab's own
// "登录", then 李四 and the customer service write from devices of their own on the same
// embedded IM service. Screenshots go to <build>/gallery/walk_chat_*.png.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/FeatureScreens.h"
#include "chat/ChatListCell.h"
#include "chat/ChatListViewController.h"
#include "chat/MessageExtKeys.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/StringTable.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "support/TestUtil.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/XXTabBarView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Closes what the home tab presents over everything (its reward pop-up), as a person would.
void closePresented(ViewController *root)
{
    if (ViewController *presented = root ? root->presentedViewController() : nullptr)
        presented->dismissViewController(false);
    waitUntil([] { return false; }, 100);
}

void shoot(QWidget *window, const QString &name)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
    QDir().mkpath(dir);
    ASSERT_TRUE(window->grab().save(dir + QStringLiteral("/walk_chat_") + name + QStringLiteral(".png")));
}

QPushButton *visibleButton(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    return nullptr;
}

// A partner's own device on the app's IM service.
std::unique_ptr<LocalImClient> partner(LocalImService &service, const QTemporaryDir &dir, const QString &name)
{
    service.registerUser(name, name + QStringLiteral("-pw"));
    auto client = std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("device-") + name));
    bool done = false;
    client->login(name, name + QStringLiteral("-pw"), [&](const QVariantMap &, const ImError &) { done = true; });
    waitUntil([&] { return done; });
    return client;
}

} // namespace

TEST(ChatListWalkTest, TwoPartnersWriteAndTheTabListsThem)
{
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    SecureStore::install(std::make_unique<MemorySecureStore>());
    UserDefaults::standard().clear();
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    QTemporaryDir dir;
    TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
    LocalImService service(dir.filePath(QStringLiteral("im")));
    // As the app's own service: the back end checks the credentials, the IM password follows.
    service.setBackEndOwnsPasswords(true);
    service.registerUser(QStringLiteral("1024"), QStringLiteral("set-by-the-back-end"));
    ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("client"))));
    FeatureScreens::registerAll();
    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        PhoneWindow *window = delegate.window();
        MainViewController *main = delegate.mainController();
        waitUntil([] { return false; }, 300);
        closePresented(main->navigationController());
        main->tabBarView()->tabBarButtons().at(1)->click();
        waitUntil([] { return false; }, 200);
        auto *tab = dynamic_cast<ChatListViewController *>(main->chatListVC());
        ASSERT_NE(tab, nullptr);
        shoot(window, QStringLiteral("1_logged_out"));

        // The tab's own "登录" opens the login screen; 张三 logs in there.
        QPushButton *login = visibleButton(tab, QStringLiteral("登录"));
        ASSERT_NE(login, nullptr);
        login->click();
        ASSERT_TRUE(waitUntil([&] {
            return dynamic_cast<LoginViewController *>(main->navigationController()->topViewController()) != nullptr;
        }));
        auto *loginScreen = static_cast<LoginViewController *>(main->navigationController()->topViewController());
        loginScreen->usernameTextField()->setText(QStringLiteral("13800000000"));
        loginScreen->passwordTextField()->setText(QStringLiteral("123456"));
        loginScreen->loginButton()->click();
        ASSERT_TRUE(waitUntil([] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1; }, 10000))
            << alerts->messages().join('|').toStdString();
        ASSERT_TRUE(waitUntil([&] { return ImClient::shared().chatManager().isLoggedIn(); }));
        tab = dynamic_cast<ChatListViewController *>(main->chatListVC());
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(waitUntil([&] { return tab->isLoggedInFace(); }));

        // The customer service greets first; 李四 then sends four messages with his identity.
        auto customerService = partner(service, dir, QStringLiteral("1"));
        auto lisi = partner(service, dir, QStringLiteral("1025"));
        auto send = [&](LocalImClient &from, const ImMessageBody &body, const QVariantMap &ext) {
            from.chatManager().sendMessage(ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat, body, ext));
            waitUntil([] { return false; }, 50); // distinct time stamps
        };
        send(*customerService, ImMessageBody::textBody(QStringLiteral("您好,有什么可以帮您?")), {});
        const QVariantMap identity{{MessageExtKeys::userInfo(), QStringLiteral("1025|李四|")}};
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString picturePath = dir.filePath(QStringLiteral("p.png"));
        picture.save(picturePath);
        send(*lisi, ImMessageBody::textBody(QStringLiteral("你好[(D)]")), identity);
        send(*lisi, ImMessageBody::imageBody(picturePath, QStringLiteral("p.png")), identity);
        send(*lisi, ImMessageBody::locationBody(31.19, 121.44, QStringLiteral("上海国际会展中心")), identity);
        send(*lisi, ImMessageBody::voiceBody(picturePath, QStringLiteral("v.amr"), 5), identity);

        auto rowCell = [&](int row) { return static_cast<ChatListCell *>(tab->tableView()->cellForRow({0, row})); };
        ASSERT_TRUE(waitUntil([&] {
            return tab->dataSource().size() == 2 && rowCell(0) && rowCell(0)->unreadCount() == 4
                   && rowCell(0)->textLabel()->text() == QStringLiteral("李四");
        }, 10000));
        EXPECT_EQ(rowCell(0)->unreadLabel()->text(), QStringLiteral("4"));
        EXPECT_EQ(rowCell(0)->detailLabel()->text(), StringTable::text(QStringLiteral("message.voice1")));
        EXPECT_EQ(rowCell(1)->textLabel()->text(), QStringLiteral("在线客服"));
        EXPECT_EQ(main->chatListVC()->tabBarItem()->badgeValue().value_or(QString()), QStringLiteral("5"));
        closePresented(main->navigationController());
        shoot(window, QStringLiteral("2_list"));

        // "李" finds the one conversation with 李四.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000));
        QTest::mouseClick(tab->searchBar()->textField(), Qt::LeftButton);
        tab->searchBar()->textField()->setText(QStringLiteral("李"));
        EXPECT_TRUE(tab->searchController()->isActive());
        ASSERT_TRUE(waitUntil([&] { return tab->searchResults().size() == 1; }));
        EXPECT_EQ(tab->searchResults().first().chatter, QStringLiteral("1025"));
        closePresented(main->navigationController());
        shoot(window, QStringLiteral("3_search"));
        EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
    }
    ImClient::setShared(nullptr);
    qunsetenv("EXH_BASE_URL");
}
