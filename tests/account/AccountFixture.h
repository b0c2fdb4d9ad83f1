/*
 * Builds a small app around each test: a back end, an IM service, fresh stores and a phone window
 * with one navigation stack. SetUp puts these in place before the first screen exists, and
 * TearDown removes the window before the client and timers it may use. What the screens do
 * outwardly, such as opening addresses or changing the login state, is collected in the lists at
 * the end for tests to check. Time moves by the manual timer source, while the wait helpers let
 * real requests and queued events finish.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "baas/Baas.h"
#include "baas/IBaasClient.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "core/util/CredentialCipher.h"
#include "im/ImClient.h"
#include "im/local/LocalImClient.h"
#include "platform/Alerts.h"
#include "platform/ExternalUrl.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TimerSource.h"
#include "samplebackend/SampleBackend.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/LoginViewController.h"
#include "tests/im/ImTestSupport.h"

#include <gtest/gtest.h>

// The account screens in a phone window against a sample back end and an embedded IM
// service of their own, on a manual timer source. The back end's IM account changes
// reach the service as its administration would.
class AccountFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        // Handed over through the environment, which outlives a test, so TearDown unsets it.
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        // The stores and the login flag below are shared by the whole process; without this a
        // login from an earlier test would carry over.
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        TableStore::useDirectory(world.dir.filePath(QStringLiteral("db")));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        timers = std::make_shared<ManualTimerSource>();
        Timers::install(timers);
        baasClient().setCurrentUser(QString());

        LocalImService *service = world.service.get();
        // The account change is queued to the application object, so it runs in that object's
        // thread whichever thread calls the hook. It takes effect only once events are processed,
        // and it captures its values by copy because the arguments are gone by then.
        backend.setImAccountHook([service](const QString &user, const QString &password, bool created) {
            QMetaObject::invokeMethod(
                qApp,
                [service, user, password, created] {
                    if (created)
                        service->registerUser(user, password);
                    else
                        service->changePassword(user, password);
                },
                Qt::QueuedConnection);
        });
        // The seeded users have IM accounts already.
        for (const auto &[id, loginname, password] : {std::tuple{1024, "13800000000", "123456"},
                                                      std::tuple{1025, "13900000000", "654321"}})
            service->registerUser(QString::number(id), CredentialCipher::encrypt(QString::fromLatin1(loginname) + QString::fromLatin1(password)));
        // Needs the service with its seeded users, and comes before the window so that the first
        // screens find a shared client.
        installClient();

        root = new ViewController;
        nav = new NavigationController(root);
        window = std::make_unique<PhoneWindow>();
        window->setRootViewController(nav);
        window->show();
        auto &hooks = AccountHooksRegistry::hooks();
        // Empties all hooks first, so that those not set below do not keep a function from another
        // test.
        hooks = {};
        hooks.mainController = [this] { return root.data(); };
        hooks.checkAndSetupSubviews = [this](ViewController *controller) { refreshed << controller; };
        hooks.clearPendingApplies = [this] { ++pendingCleared; };
        ScreenRegistry::makeObserver() = [this](const QString &screen, const QVariantMap &properties) {
            opened << qMakePair(screen, properties);
        };
        // Returning true reports the address as opened, though it is only recorded.
        ExternalUrl::opener() = [this](const QUrl &url) {
            openedUrls << url;
            return true;
        };
        NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("loginStateChange"),
                                                        [this](const Notification &n) { loginStates << n.object.toBool(); });
    }

    void TearDown() override
    {
        // Goes first, so that a login change posted during the teardown is no longer recorded.
        NotificationCenter::defaultCenter().removeObserver(&observer);
        // Destroys the screens while the hooks, the client and the timers they may still call are
        // in place.
        window.reset();
        // The hooks, the observer and the opener capture this fixture, so none of them may stay
        // behind after the test.
        AccountHooksRegistry::hooks() = {};
        ScreenRegistry::makeObserver() = nullptr;
        ExternalUrl::reset();
        // The client refers to the service inside world, so it is released here, before the
        // members are destroyed. The app pointer must not be used afterwards.
        ImClient::setShared(nullptr);
        Timers::install(nullptr);
        qunsetenv("EXH_BASE_URL");
    }

    // A new app client over the same service and data folder (a new launch).
    LocalImClient &installClient()
    {
        auto client = std::make_unique<LocalImClient>(*world.service, world.dir.filePath(QStringLiteral("app")));
        // Taken before the move, which leaves client empty.
        app = client.get();
        ImClient::setShared(std::move(client));
        return *app;
    }

    // Pushes a screen and lets it load.
    template <class T>
    T *push(T *screen)
    {
        nav->pushViewController(screen, false);
        drainEvents();
        return screen;
    }

    bool waitForRequest(const QString &path, int count = 1)
    {
        // Drains events only after the count is reached, so that replies already queued get
        // handled; a timeout returns false without draining. The count is compared with the back
        // end's figure for the path, so waiting for a second request to it needs count 2.
        return waitUntil([&] { return backend.requestCount(path) >= count; }) && (drainEvents(), true);
    }

    // Logs in through the login screen; returns whether both logins succeeded.
    bool logIn(const QString &name, const QString &password)
    {
        auto *login = push(new LoginViewController);
        login->setPreviousVC(root);
        login->usernameTextField()->setText(name);
        login->passwordTextField()->setText(password);
        login->loginButton()->click();
        // An alert ends the wait as well, so a refused login returns promptly. Alerts shown
        // earlier in the test count too, so call this while none has been recorded. The flag then
        // tells success from failure.
        const bool done = waitUntil([&] { return loginFlag() == 1 || !alerts->shown().empty(); });
        drainEvents();
        return done && loginFlag() == 1;
    }

    static QString secure(const QString &key) { return SecureStore::shared().value(key); }
    static int loginFlag() { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(); }

    // Declared before the back end and so destroyed after it, because the back end's account hook
    // holds a plain pointer to this world's service.
    ImWorld world;
    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<ManualTimerSource> timers;
    LocalImClient *app = nullptr;
    std::unique_ptr<PhoneWindow> window;
    // Guarded pointers turn null when their screen is deleted, so the mainController hook then
    // returns null and not a stale address.
    QPointer<ViewController> root;
    QPointer<NavigationController> nav;
    QObject observer;
    // Plain pointers that may outlive their screens: compare them, but do not follow them once a
    // screen may be gone.
    QList<ViewController *> refreshed;
    int pendingCleared = 0;
    QList<QPair<QString, QVariantMap>> opened;
    QList<QUrl> openedUrls;
    QList<bool> loginStates;
};
