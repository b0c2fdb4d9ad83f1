#pragma once

#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "core/util/CredentialCipher.h"
#include "platform/Alerts.h"
#include "platform/DeviceInfo.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"
#include "samplebackend/SampleBackend.h"
#include "services/ServicesScreens.h"
#include "services/web/WebScreens.h"
#include "services/web/BridgeWebPage.h"
#include "services/web/WebScreenBase.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QSignalSpy>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

// A web screen on a navigation stack in a phone window, against a sample back end.
class WebTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        DeviceInfo::setOverride(QStringLiteral("9.3"), QStringLiteral("iPhone"));
        auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
        account.setIsLoginFlag(0);
        account.setSelfLoginSucessBlock({});
        account.setSelfLoginFailBlock({});
        ServicesScreens::registerScreens();
        // This program links the browser: its makers instead of the plug-in's lazy ones.
        WebScreens::registerScreens();
        // The screens the bridge opens stay placeholders, which keep their properties.
        for (const char *name : {"KIVExhibitorDetailViewController", "KIVAVQRCodeScanViewController",
                                 "KIVApplicationCreateNewViewController"})
            ScreenRegistry::remove(QLatin1String(name));

        window = std::make_unique<PhoneWindow>();
        root = new PlaceholderViewController(QStringLiteral("root"), {});
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        backend.stop();
        qunsetenv("EXH_BASE_URL");
        DeviceInfo::setOverride({}, {});
    }

    // A stored login as the login screen leaves it: cookie, credentials, flag.
    void logIn()
    {
        auto &store = SecureStore::shared();
        store.setValue(SessionKeys::kCookie, backend.openSession(1024));
        store.setValue(SessionKeys::kLoginUserName, CredentialCipher::encrypt(QStringLiteral("13800000000")));
        store.setValue(SessionKeys::kLoginUserPassword, CredentialCipher::encrypt(QStringLiteral("13800000000123456")));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }

    // Pushes a web screen and waits for its first load.
    WebScreenBase *open(const QString &name, const QVariantMap &properties)
    {
        auto *screen = qobject_cast<WebScreenBase *>(ScreenRegistry::push(root, name, properties, false));
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(waitForLoad(screen));
        }
        return screen;
    }

    static bool waitForLoad(WebScreenBase *screen, int loads = 1)
    {
        QSignalSpy spy(screen, &WebScreenBase::loadEnded);
        return waitUntil([&] { return spy.count() >= loads; }, 20000);
    }

    // Runs a script in the page's own world and returns its result.
    static QVariant runJs(WebScreenBase *screen, const QString &script)
    {
        QVariant result;
        bool done = false;
        screen->webPage()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        waitUntil([&] { return done; }, 10000);
        return result;
    }

    // A fixed watch for checks that nothing more happens: the page would have acted on a
    // navigation the script started (or ignored) by then.
    static void settle(int ms = 600)
    {
        waitUntil([] { return false; }, ms);
    }

    // Keeps a picture of the phone window in <build>/gallery for a person to look at.
    void saveShot(const QString &name) const
    {
        const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    PlaceholderViewController *topPlaceholder() const
    {
        return dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    }

    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<PhoneWindow> window;
    PlaceholderViewController *root = nullptr;
    NavigationController *nav = nullptr;
};
