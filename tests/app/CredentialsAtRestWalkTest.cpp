// The app as it starts on a home folder of its own: a user logs in and quits; the home then
// holds the credential in no form, and the app's folders and files are the user's alone.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/FeatureScreens.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "core/util/CredentialCipher.h"
#include "im/ImChatManager.h"
#include "im/local/LocalImClient.h"
#include "platform/Alerts.h"
#include "platform/PrivateFiles.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/NavigationController.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "support/RequestWaits.h"
#include "support/SecretScan.h"
#include "support/TestUtil.h"
#include "ui/XXTabBarView.h"
#include "support/TypedLogin.h"
#include "support/VisibleButton.h"

namespace {

} // namespace

TEST(CredentialsAtRestWalkTest, LoginAndQuitLeaveNoCredentialAndNothingOpenToOthers)
{
    // The app's start on a fresh home, with the usual umask and one file an earlier
    // version left readable to all.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(".local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(".cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    QStandardPaths::setTestModeEnabled(false); // the app's places, under this home
    umask(022);
    const QString defaultsFile = home.filePath(".config/exhibition/defaults.ini");
    QDir().mkpath(home.filePath(".config/exhibition"));
    {
        QFile earlier(defaultsFile);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("[General]\nloginUserMobile=13800000000\n");
    }
    PrivateFiles::restrictNewFiles();
    QCoreApplication::setOrganizationName(QStringLiteral("exhibition"));
    QCoreApplication::setApplicationName(QStringLiteral("exhibition"));
    PrivateFiles::restrictAppFolders();
    // The app's own places under this home (the stores may have been opened elsewhere before).
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(".config"));
    UserDefaults::useFile(defaultsFile);
    TableStore::useDirectory(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/db"));
    // The picture cache too: made once per process, it may still point at an earlier home.
    ImageLoader::shared().setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                            + QStringLiteral("/images"));
    SecureStore::install(std::make_unique<MemorySecureStore>()); // no system keyring here
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    ImClient::setShared(LocalImClient::createDefault());
    FeatureScreens::registerAll();

    QString token;
    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        MainViewController *main = delegate.mainController();
        waitForReplies(); // the home tab's reward pop-up comes with its billboard's reply
        if (ViewController *presented = main->navigationController()->presentedViewController())
            presented->dismissViewController(false);
        main->tabBarView()->tabBarButtons().at(1)->click();
        ASSERT_TRUE(waitUntil([&] { return visibleButton(main->chatListVC(), QStringLiteral("登录")) != nullptr; }));
        visibleButton(main->chatListVC(), QStringLiteral("登录"))->click();
        ASSERT_TRUE(waitUntil([&] {
            return dynamic_cast<LoginViewController *>(main->navigationController()->topViewController()) != nullptr;
        }));
        auto *login = static_cast<LoginViewController *>(main->navigationController()->topViewController());
        typeLoginAndTap(login);
        ASSERT_TRUE(waitUntil([] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1; }, 10000))
            << alerts->messages().join('|').toStdString();
        ASSERT_TRUE(waitUntil([] { return ImClient::shared().chatManager().isLoggedIn(); }));
        token = ImClient::shared().chatManager().loginInfo().value(QStringLiteral("token")).toString();
        ASSERT_TRUE(waitForReplies()); // the tabs load after the login
    }
    // Quit: the client goes, the defaults are written out; the app's service stays open, as
    // in the app.
    ImClient::setShared(nullptr);
    UserDefaults::standard().synchronize();
    qunsetenv("EXH_BASE_URL");

    const QString credential = CredentialCipher::encrypt(QStringLiteral("13800000000123456"));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(QFile::exists(home.filePath(".local/share/exhibition/exhibition/im/service/service.sqlite")));
    EXPECT_EQ(listed(filesHoldingSecret(home.path(), credential)), "");
    EXPECT_EQ(listed(filesHoldingSecret(home.path(), token)), "");
    const QStringList appFolders = PrivateFiles::appFolders();
    ASSERT_EQ(appFolders.size(), 3);
    for (const QString &folder : appFolders) {
        EXPECT_TRUE(QFileInfo::exists(folder)) << folder.toStdString();
        EXPECT_EQ(listed(pathsOpenToOthers(folder)), "") << folder.toStdString();
    }
}
