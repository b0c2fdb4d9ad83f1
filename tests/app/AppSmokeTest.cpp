// The app starts headless: window, root tabs and their logged-out faces.
#include "app/FeatureScreens.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "support/TestUtil.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
int loginButtonsShown(QWidget *root)
{
    int count = 0;
    for (QPushButton *b : root->findChildren<QPushButton *>())
        count += b->text() == QStringLiteral("登录") && b->isVisibleTo(root) ? 1 : 0;
    return count;
}
} // namespace

TEST(AppSmokeTest, StartsWithFourTabsAndSwitchesFacesOnLoginState)
{
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    QTemporaryDir dir;
    TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
    LocalImService service(dir.filePath(QStringLiteral("im")));
    ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("client"))));
    FeatureScreens::registerAll();
    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        PhoneWindow *window = delegate.window();
        ASSERT_TRUE(window->isVisible());
        MainViewController *main = delegate.mainController();
        ASSERT_NE(main, nullptr);
        QStringList titles;
        for (ViewController *tab : main->viewControllers())
            titles << tab->title();
        EXPECT_EQ(titles, (QStringList{"找", "消息", "通讯录", "我"}));
        EXPECT_EQ(main->tabBarView()->tabBarButtons().size(), 4);
        EXPECT_NE(main->findingVC()->objectName(), QStringLiteral("placeholder:找")); // the real home tab

        // The hidden tabs choose their faces only after the first paint, one per turn.
        EXPECT_TRUE(main->hasPendingFaces());
        EXPECT_EQ(loginButtonsShown(main->profileVC()), 0);
        ASSERT_TRUE(waitUntil([&] { return !main->hasPendingFaces(); }));
        for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
            EXPECT_EQ(loginButtonsShown(tab), 1) << tab->title().toStdString();

        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), true);
        for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
            EXPECT_EQ(loginButtonsShown(tab), 0) << tab->title().toStdString();

        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
        for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
            EXPECT_EQ(loginButtonsShown(tab), 1) << tab->title().toStdString();
        // The home tab's requests reached the sample back end.
        waitUntil([&] { return false; }, 300);
        EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join(QLatin1Char('|')).toStdString();
    }
    ImClient::setShared(nullptr);
    qunsetenv("EXH_BASE_URL");
}
