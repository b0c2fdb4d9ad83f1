#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "cards/CardsScreens.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/ExternalUrl.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "samplebackend/SampleBackend.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"

// The card screens against a sample back end of the test's own, user 1024 (张三) logged
// in, on a manual clock, alerts, sheets and system addresses recorded, local tables in a
// temporary folder; screens of other areas open as placeholders.
class CardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        sheets = std::make_shared<RecordingActionSheetPresenter>();
        ActionSheets::install(sheets);
        ExternalUrl::opener() = [this](const QUrl &url) {
            openedUrls << url.toString();
            return true;
        };
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        clock = std::make_shared<ManualTimerSource>();
        Timers::install(clock);
        CardsScreens::registerScreens();
        logInAs(1024);
    }

    void TearDown() override
    {
        window.reset();
        waitForReplies(); // replies on their way land before the back end goes

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Timers::install(nullptr);
        ExternalUrl::reset();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
        ActionSheets::install(std::make_shared<RecordingActionSheetPresenter>());
        qunsetenv("EXH_BASE_URL");
    }

    // The client's session is the given user's from now on (a second phone, in effect).
    void logInAs(qint64 userId)
    {
        SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(userId));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }

    // Shows a screen on a navigation stack whose root is a plain screen.
    template <class Screen>
    Screen *show(Screen *screen)
    {
        window = std::make_unique<PhoneWindow>();
        root = new ViewController;
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
        nav->pushViewController(screen, false);
        QCoreApplication::processEvents();
        return screen;
    }
    template <class Screen>
    Screen *showNamed(const QString &name, const QVariantMap &properties = {})
    {
        auto *screen = dynamic_cast<Screen *>(ScreenRegistry::make(name, properties));
        EXPECT_NE(screen, nullptr) << name.toStdString();
        return screen ? show(screen) : nullptr;
    }

    ViewController *top() const { return nav->topViewController(); }
    PlaceholderViewController *topPlaceholder() const { return dynamic_cast<PlaceholderViewController *>(top()); }

    // Waits until the back end has seen `count` requests to the action's path.
    bool waitForRequests(const QString &action, int count)
    {
        return waitUntil([&] { return backend.requestCount(QStringLiteral("/app/") + action) >= count; });
    }
    SampleBackend::Seen lastRequest(const QString &action) const
    {
        return backend.requests(QStringLiteral("/app/") + action).constLast();
    }
    // A fixed watch for checks that nothing (more) happens; a reply that a check needs is
    // waited for with waitForReplies().
    static void settle(int ms = 150)
    {
        waitUntil([] { return false; }, ms);
    }

    // Sends an action as a client would and returns the reply (empty when the connection failed).
    QJsonObject call(const char *action, const HttpParams &params)
    {
        QJsonObject body;
        bool done = false;
        const HttpUtil::Action *entry = HttpUtil::findAction(QLatin1String(action));
        EXPECT_NE(entry, nullptr) << action;
        if (!entry)
            return body;
        HttpUtil::sharedManager().post(*entry, params,
                                       [&](HttpOperation *, const QJsonObject &reply) {
                                           body = reply;
                                           done = true;
                                       },
                                       [&](HttpOperation *, const HttpError &) { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; })) << action;
        return body;
    }

    QStringList shownHints() const
    {
        QStringList out;
        for (ProgressHud *hud : window->findChildren<ProgressHud *>())
            if (hud->isShowing())
                out << hud->labelText();
        return out;
    }

    QTemporaryDir dir;
    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingActionSheetPresenter> sheets;
    std::shared_ptr<ManualTimerSource> clock;
    QStringList openedUrls;
    std::unique_ptr<PhoneWindow> window;
    ViewController *root = nullptr;
    NavigationController *nav = nullptr;
};
