#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "forum/ForumScreens.h"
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
#include "platform/widgets/WidgetAlertPresenter.h"
#include "samplebackend/SampleBackend.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// The forum's screens in a phone window against a sample back end of their own, with the
// forum registered and the screens of other areas as placeholders.
class ForumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        // The back end listens a moment after it has bound its port.
        ASSERT_TRUE(waitUntil([&] {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(backend.port()));
            return probe.waitForConnected(100);
        }));
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        sheets = std::make_shared<RecordingActionSheetPresenter>();
        ActionSheets::install(sheets);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::useFile(freshDefaultsFile());
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        clock = std::make_shared<ManualTimerSource>();
        Timers::install(clock);
        ForumScreens::registerScreens();
    }

    void TearDown() override
    {
        window.reset();
        // Requests the screens sent last are answered here, not refused in the next test.
        waitForReplies();
        ImageLoader::shared().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        backend.stop();
        Timers::install(nullptr);
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
        ActionSheets::install(std::make_shared<RecordingActionSheetPresenter>());
        qunsetenv("EXH_BASE_URL");
    }

    // The sample user 张三 (1024), or another account, signed in.
    void logIn(qint64 userId = 1024)
    {
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(userId));
        UserDefaults::standard().setValue(SessionKeys::kLoginUserId, QString::number(userId));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }

    // Shows a registered screen as the root of a navigation stack.
    template <class Screen>
    Screen *show(const QString &name, const QVariantMap &properties = {})
    {
        auto *screen = dynamic_cast<Screen *>(ScreenRegistry::make(name, properties));
        EXPECT_NE(screen, nullptr) << qPrintable(name);
        window = std::make_unique<PhoneWindow>();
        nav = new NavigationController(screen);
        window->setRootViewController(nav);
        window->show();
        QCoreApplication::processEvents();
        return screen;
    }

    QList<SampleBackend::Seen> seen(const QString &action) const
    {
        return backend.requests(QStringLiteral("/app/") + action);
    }
    int count(const QString &action) const { return backend.requestCount(QStringLiteral("/app/") + action); }
    bool waitCount(const QString &action, int n) const
    {
        return waitUntil([&] { return count(action) >= n; });
    }
    // A fixed watch for checks that nothing (more) happens; a reply that a check needs is
    // waited for with waitForReplies().
    static void settle(int ms = 150)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    PlaceholderViewController *topPlaceholder() const
    {
        return dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    }

    // Runs the manual clock in small steps, letting Qt deliver what the timers started.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 16) {
            clock->advance(std::min<qint64>(16, ms - done));
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir dir;
    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingActionSheetPresenter> sheets;
    std::shared_ptr<ManualTimerSource> clock;
    std::unique_ptr<PhoneWindow> window;
    NavigationController *nav = nullptr;
};

// Every expected field was sent with the expected value (other fields may come too).
inline void expectFields(const QMap<QString, QString> &sent, const QMap<QString, QString> &expected)
{
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(sent.value(it.key(), QStringLiteral("<missing>")), it.value()) << qPrintable(it.key());
}
