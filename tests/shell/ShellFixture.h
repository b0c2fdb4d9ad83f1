/*
 * Brings the application up inside the test process and takes it down again, so that a test acts
 * on the real AppDelegate and its controllers while alerts, notifications and sounds go to
 * recorders it can read. SetUp swaps the process-wide services first and launches last, so the
 * launch meets the replacements. Tests then drive the app through taps, logIn() and messages from
 * the peer, with both users on the one ImWorld. TearDown destroys the delegate before it takes the
 * shared client away.
 */
#pragma once

#include <QLabel>
#include <QPushButton>

#include <memory>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "core/util/Clock.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/SecureStore.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/ScreenRegistry.h"
#include "shell/AppDelegate.h"
#include "shell/DesktopServices.h"
#include "shell/MainViewController.h"
#include "shell/PendingApplyList.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ShellScreens.h"
#include "tests/im/ImTestSupport.h"

#include <gtest/gtest.h>

// The started application on an embedded IM service of its own, with the user "12"
// able to log in and a second user "34" logged in on another device.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TableStore::useDirectory(world.dir.filePath(QStringLiteral("db")));
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        notifications = std::make_shared<RecordingNotificationPresenter>();
        LocalNotifications::install(notifications);
        sounds = std::make_shared<RecordingSoundService>();
        Sounds::install(sounds);
        AppState::setOverride(AppRunState::Active);
        Microphone::setPermitted({});
        ShellScreens::registerScreens();
        // The real home tab would ask the back end for its lists.
        ScreenRegistry::add(QStringLiteral("KIVExhibitionFirstViewController"),
                            [](const QVariantMap &) -> ViewController * { return new PlaceholderScreen(QStringLiteral("找")); });
        ScreenRegistry::add(QStringLiteral("KIVProfileViewController"), [](const QVariantMap &) -> ViewController * {
            return new PlaceholderScreen(QStringLiteral("我"), {}, true);
        });
        ShellScreens::setCanVideo({});
        PendingApplyList::shared().clear();
        // TearDown does not undo what logIn() stores, so the credentials go here, before the
        // launch can find them.
        KIVAccountUtilBsn::removeStoredCredentials();

        world.service->registerUser(QStringLiteral("12"), QStringLiteral("12-pw"));
        auto client = std::make_unique<LocalImClient>(*world.service, world.dir.filePath(QStringLiteral("app")));
        // Taken before the move, which leaves client empty. ImClient then owns the object, so app
        // is a borrowed pointer and must not be used after TearDown.
        app = client.get();
        ImClient::setShared(std::move(client));
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        // The ringer is reached through the main controller, so this waits until the delegate has
        // launched.
        main()->ringer().setClock(&clock);
        drainEvents();
    }

    void TearDown() override
    {
        // Goes first, while the client and the registered screens that its controllers may use are
        // still in place.
        delegate.reset();
        ScreenRegistry::remove(QStringLiteral("KIVExhibitionFirstViewController"));
        ScreenRegistry::remove(QStringLiteral("KIVProfileViewController"));
        ImClient::setShared(nullptr);
        AppState::setOverride(std::nullopt);
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
    }

    MainViewController *main() const { return delegate->mainController(); }
    // A tap on the custom tab bar's button of the given tab.
    void tapTab(int index) const
    {
        // The index counts from 0 in tabBarButtons() and must be in range. Going through
        // buttonClick() runs the code behind a real tap.
        main()->tabBarView()->buttonClick(main()->tabBarView()->tabBarButtons().at(index));
    }
    NavigationController *navigation() const { return delegate->navigationController(); }

    // The app's user "12" logged in on both sides, as after a login.
    void logIn()
    {
        // A fatal assertion leaves only this function; the test body runs on unless it checks
        // HasFatalFailure().
        ASSERT_FALSE(ImWorld::login(*app, QStringLiteral("12"), QStringLiteral("12-pw")));
        SecureStore::shared().setValue(QStringLiteral("loginUserName"), QStringLiteral("enc-name"));
        SecureStore::shared().setValue(QStringLiteral("loginUserPassword"), QStringLiteral("enc-pw"));
        SecureStore::shared().setValue(QStringLiteral("Cookie"), QStringLiteral("JSESSIONID=1"));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        // Posted last, so that observers find the credentials and the login flag already set.
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), true);
    }

    LocalImClient &peer()
    {
        // User "34" is fetched on the first call and kept, so later calls give the same client.
        if (!m_peer)
            m_peer = &world.user(QStringLiteral("34"));
        return *m_peer;
    }

    void sendText(const QString &text, const QString &userInfo)
    {
        QVariantMap ext;
        // A null userInfo sends no such key, while an empty but non-null string sends the key with
        // an empty value.
        if (!userInfo.isNull())
            ext.insert(QStringLiteral("userInfo"), userInfo);
        peer().sendMessage(ImMessage::make(QStringLiteral("12"), ImConversationType::Chat, ImMessageBody::textBody(text), ext));
    }

    static PlaceholderScreen *placeholder(ViewController *controller)
    {
        // Gives null when the controller is null or some other kind of screen.
        return dynamic_cast<PlaceholderScreen *>(controller);
    }

    static QPushButton *button(QWidget *root, const QString &text)
    {
        for (QPushButton *b : root->findChildren<QPushButton *>()) {
            // isVisibleTo() asks whether the button would show if root did, so this works on a
            // window that was never shown.
            if (b->text() == text && b->isVisibleTo(root))
                return b;
        }
        return nullptr;
    }

    int vibrations() const { return int(sounds->played().count(QStringLiteral("vibrate"))); }

    ImWorld world;
    // Declared before delegate and so destroyed after it, because the ringer is given this
    // object's address.
    TestClock clock{QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc())};
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingNotificationPresenter> notifications;
    std::shared_ptr<RecordingSoundService> sounds;
    LocalImClient *app = nullptr;
    std::unique_ptr<AppDelegate> delegate;

private:
    LocalImClient *m_peer = nullptr;
};
