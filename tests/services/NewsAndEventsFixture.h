/*
 * Gives a test a 320 by 568 phone window, a navigation stack with a placeholder root, and a local
 * sample back end whose address the screens get from EXH_BASE_URL. A test pushes a screen with
 * open(), lets real network replies arrive, moves timers by hand through clock, and then reads the
 * stack, the alerts or the requests the back end saw. Alerts, timers and stores are process-wide,
 * so SetUp puts fresh ones in before a screen exists.
 */
#pragma once

#include "core/net/KIVAccountUtilBsn.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TimerSource.h"
#include "samplebackend/SampleBackend.h"
#include "services/ServicesScreens.h"
#include "support/TestUtil.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

// A services screen on a navigation stack against a sample back end, on a manual clock.
// The browser stays a placeholder here (it has its own test program), so a test reads
// the address a list opens from its properties.
class NewsAndEventsTest : public ::testing::Test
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
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        clock = std::make_shared<ManualTimerSource>();
        Timers::install(clock);
        ServicesScreens::registerScreens();
        // Must follow registerScreens(), which would otherwise put the real browser back; with the
        // name removed, a push gives a placeholder that keeps its name and properties.
        ScreenRegistry::remove(QStringLiteral("KIVWebViewController"));
        window = std::make_unique<PhoneWindow>();
        root = new PlaceholderViewController(QStringLiteral("root"), {});
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        // The window goes first, while the back end and the manual clock its screens use are still
        // there.
        window.reset();
        // Drops kept-alive connections, so the next test does not reuse one to a stopped server.
        ImageLoader::shared().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        backend.stop();
        Timers::install(nullptr);
        qunsetenv("EXH_BASE_URL");
    }

    template <class Screen>
    Screen *open(const QString &name, const QVariantMap &properties)
    {
        // The cast gives null when the name leads to another type. The check is not fatal, so
        // callers must test the result.
        auto *screen = dynamic_cast<Screen *>(ScreenRegistry::push(root, name, properties, false));
        EXPECT_NE(screen, nullptr) << name.toStdString();
        return screen;
    }

    PlaceholderViewController *topPlaceholder() const
    {
        return dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    }

    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<ManualTimerSource> clock;
    std::unique_ptr<PhoneWindow> window;
    PlaceholderViewController *root = nullptr;
    NavigationController *nav = nullptr;
};
