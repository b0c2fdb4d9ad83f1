#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "platform/Alerts.h"
#include "platform/ExternalUrl.h"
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
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// Screens opened through the registry on a navigation stack in a phone window, against a
// sample back end of the test's own, on a manual clock; alerts, action sheets and
// addresses handed to the system are recorded.
class ScreenTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        sheets = std::make_shared<RecordingActionSheetPresenter>();
        ActionSheets::install(sheets);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        clock = std::make_shared<ManualTimerSource>();
        Timers::install(clock);
        ExternalUrl::opener() = [this](const QUrl &url) {
            openedUrls << url;
            return true;
        };
        window = std::make_unique<PhoneWindow>();
        root = new ViewController;
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        ImageLoader::shared().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        backend.stop();
        Timers::install(nullptr);
        ExternalUrl::reset();
        qunsetenv("EXH_BASE_URL");
    }

    // Pushes a registered screen from the root and returns it as its class.
    template <class T>
    T *open(const QString &name, const QVariantMap &properties)
    {
        ScreenRegistry::push(nav->topViewController(), name, properties, false);
        QCoreApplication::processEvents();
        return dynamic_cast<T *>(nav->topViewController());
    }

    void login(qint64 userId)
    {
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(userId));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }

    PlaceholderViewController *topPlaceholder() const
    {
        return dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    }

    // The fields of the requests to a path, oldest first.
    QList<QMap<QString, QString>> sentTo(const QString &path) const
    {
        QList<QMap<QString, QString>> out;
        for (const SampleBackend::Seen &seen : backend.requests(path))
            out << seen.fields;
        return out;
    }

    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 16) {
            clock->advance(std::min<qint64>(16, ms - done));
            QCoreApplication::processEvents();
        }
    }

    // The alerts' texts but the network-error one, which a request of an earlier test that
    // outlived its back end may still raise.
    QStringList alertTexts() const
    {
        QStringList out = alerts->messages();
        out.removeAll(HttpUtil::networkErrorText());
        return out;
    }

    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingActionSheetPresenter> sheets;
    std::shared_ptr<ManualTimerSource> clock;
    std::unique_ptr<PhoneWindow> window;
    ViewController *root = nullptr;
    NavigationController *nav = nullptr;
    QList<QUrl> openedUrls;
};
