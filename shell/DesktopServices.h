#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a phone offers and a desktop stands in for: local notifications, push
// registration, the icon badge, the application's run state and the microphone.

// A notification shown by the system, not by the app's window.
struct LocalNotification
{
    QString alertBody;
    QString alertAction;
    bool hasSound = false;
    QVariantMap userInfo;
};

class LocalNotificationPresenter
{
public:
    virtual ~LocalNotificationPresenter() = default;
    virtual void schedule(const LocalNotification &notification) = 0;
};

// Keeps what was scheduled (tests, or a run with no tray).
class RecordingNotificationPresenter : public LocalNotificationPresenter
{
public:
    void schedule(const LocalNotification &notification) override { m_scheduled.push_back(notification); }
    const std::vector<LocalNotification> &scheduled() const { return m_scheduled; }

private:
    std::vector<LocalNotification> m_scheduled;
};

// A tray balloon where the desktop has a tray; otherwise only logged.
class TrayNotificationPresenter : public LocalNotificationPresenter
{
public:
    TrayNotificationPresenter();
    ~TrayNotificationPresenter() override;
    void schedule(const LocalNotification &notification) override;

private:
    struct Tray;
    std::unique_ptr<Tray> m_tray;
};

namespace LocalNotifications {
// A recording presenter until the app installs its own.
LocalNotificationPresenter &presenter();
void install(std::shared_ptr<LocalNotificationPresenter> presenter);
} // namespace LocalNotifications

// Registration for remote notifications: answers with a device token or an error.
class PushRegistrar
{
public:
    virtual ~PushRegistrar() = default;
    virtual void registerForRemoteNotifications(std::function<void(const QByteArray &token)> onToken,
                                                std::function<void(const QString &error)> onError) = 0;
};

// A desktop has no push service: it answers at once with a fixed local token of 32 bytes.
class LocalPushRegistrar : public PushRegistrar
{
public:
    void registerForRemoteNotifications(std::function<void(const QByteArray &token)> onToken,
                                        std::function<void(const QString &error)> onError) override;
    static QByteArray localToken();
};

namespace PushRegistration {
PushRegistrar &registrar();
void install(std::shared_ptr<PushRegistrar> registrar);
// "deviceTokenAndType": the token as hex digits, a comma and "99".
QString deviceTokenAndType(const QByteArray &token);
} // namespace PushRegistration

// The application's run state as a phone reports it. On a desktop: active while the
// window has focus, inactive while it is behind another, background while minimised or
// hidden.
enum class AppRunState { Active, Inactive, Background };

namespace AppState {
AppRunState current();
// Fixes the state (tests); no value gives back the window's own.
void setOverride(std::optional<AppRunState> state);
} // namespace AppState

// The icon badge: a desktop shows it in the key window's title.
namespace AppBadge {
int number();
void setNumber(int number);
// The window title without the badge.
void setBaseTitle(const QString &title);
QString windowTitle();
} // namespace AppBadge

// Microphone permission. A desktop has none to ask for; tests set the answer.
namespace Microphone {
bool permitted();
void setPermitted(std::function<bool()> check);
} // namespace Microphone
