/*
 * Runs the IM screens against local services: a sample back end, the IM service held by ImWorld
 * and a profile service. SetUp installs the process-wide parts first (presenters, stores, timers,
 * client) and only then builds the window with its navigation stack. Tests open screens by name
 * with open(), which pushes them on nav, and read the outcome from hints(), from the recorders or
 * through app. A derived fixture that overrides SetUp must call this one before its own work.
 */
#pragma once

#include <QLabel>
#include <QPushButton>

#include <memory>

#include "baas/Baas.h"
#include "baas/UserProfileManager.h"
#include "baas/local/LocalBaasClient.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "im/ImClient.h"
#include "im/local/LocalImClient.h"
#include "imcontacts/ImContactsScreens.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "samplebackend/SampleBackend.h"
#include "tests/im/ImTestSupport.h"

#include <gtest/gtest.h>

// 张三 (1024) logged in on the back end, the IM service and the profile service, with the
// IM screens in a phone window; alerts and action sheets recorded, timers manual.
class ImContactsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        // The back end has to be running before its base URL is put in the environment on the next
        // line.
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        sheets = std::make_shared<RecordingActionSheetPresenter>();
        ActionSheets::install(sheets);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        // Must come before the login id is stored below, or that would be wiped as well. It also
        // drops values left by an earlier test.
        UserDefaults::standard().clear();
        TableStore::useDirectory(world.dir.filePath(QStringLiteral("db")));
        timers = std::make_shared<ManualTimerSource>();
        Timers::install(timers);

        UserDefaults::standard().setValue(SessionKeys::kLoginUserId, QStringLiteral("1024"));
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
        world.service->registerUser(QStringLiteral("1024"), QStringLiteral("pw"));
        auto client = std::make_unique<LocalImClient>(*world.service, world.dir.filePath(QStringLiteral("app")));
        // Ownership goes to ImClient on the next line, so app is just a view of the client. It is
        // valid until TearDown sets the shared client to null.
        app = client.get();
        ImClient::setShared(std::move(client));
        // A false result means that there was no login error.
        ASSERT_FALSE(ImWorld::login(*app, QStringLiteral("1024"), QStringLiteral("pw")));
        useProfileService(true);

        // Needed before the first open(), which finds screens by the names registered here.
        ImContactsScreens::registerScreens();
        root = new ViewController;
        nav = new NavigationController(root);
        window = std::make_unique<PhoneWindow>();
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        // The window goes first, because its screens may still use the client, the profile manager
        // and the timers that are taken away below.
        window.reset();
        UserProfileManager::sharedInstance().clearProfileStore();
        ImClient::setShared(nullptr);
        Timers::install(nullptr);
        qunsetenv("EXH_BASE_URL");
    }

    // A profile service that answers, or one that fails every request.
    void useProfileService(bool working)
    {
        auto baas = std::make_unique<LocalBaasClient>(
            world.dir.filePath(working ? QStringLiteral("baas") : QStringLiteral("baas-down")));
        if (working) {
            baas->setApplicationId(QStringLiteral("test-app"), QStringLiteral("test-key"));
            baas->enableLocalDatastore();
            baas->setDefaultAcl(BaasAcl::publicReadOnly(), true);
            baas->setCurrentUser(QStringLiteral("1024"));
        }
        setBaasClient(std::move(baas));
        // Profiles already held came from the client before this one. Without clearing them, a
        // test of the failing service could still be shown names.
        UserProfileManager::sharedInstance().clearProfileStore();
    }

    template <class T>
    T *push(T *screen)
    {
        // Pushed without animation and followed by a drain, so the events caused by opening the
        // screen are handled before the test goes on.
        nav->pushViewController(screen, false);
        drainEvents();
        return screen;
    }
    template <class T>
    T *open(const QString &name, const QVariantMap &properties = {})
    {
        // A screen of another type also gives null here. The failure is then recorded with the
        // screen's name, and null is returned without a push.
        auto *screen = dynamic_cast<T *>(ScreenRegistry::make(name, properties));
        EXPECT_NE(screen, nullptr) << name.toStdString();
        return screen ? push(screen) : nullptr;
    }

    // The texts of the two-second hints and progress hints in the window.
    QStringList hints() const
    {
        QStringList texts;
        for (ProgressHud *hud : ProgressHud::hudsIn(window.get()))
            texts << hud->labelText();
        return texts;
    }
    bool waitForHint(const QString &text)
    {
        // Looks only at hints that are in the window at that moment, so wait for a hint before
        // advancing the timers that make it fade.
        return waitUntil([&] { return hints().contains(text); });
    }

    static QString tr(const char *key) { return StringTable::text(QString::fromLatin1(key)); }

    // Declared first and so destroyed last: the client is built on its service, and the tables and
    // profile data lie in its directory.
    ImWorld world;
    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingActionSheetPresenter> sheets;
    std::shared_ptr<ManualTimerSource> timers;
    LocalImClient *app = nullptr;
    std::unique_ptr<PhoneWindow> window;
    // QPointer turns null when the object is deleted, so root and nav do not dangle once the
    // window is gone.
    QPointer<ViewController> root;
    QPointer<NavigationController> nav;
};
