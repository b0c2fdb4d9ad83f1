#include "shell/DesktopServices.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/Resources.h"

Q_LOGGING_CATEGORY(lcDesktop, "exh.desktop")

// The icon is a child of the application: it goes with it, while the platform's tray is still
// there, though the presenter itself stays installed in a static slot to the program's exit.
struct TrayNotificationPresenter::Tray
{
    QPointer<QSystemTrayIcon> icon;
};

TrayNotificationPresenter::TrayNotificationPresenter()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = std::make_unique<Tray>();
    m_tray->icon = new QSystemTrayIcon(QCoreApplication::instance());
    m_tray->icon->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("icon_tabbar_hl_03")))));
    m_tray->icon->show();
}

TrayNotificationPresenter::~TrayNotificationPresenter()
{
    if (m_tray)
        delete m_tray->icon.data();
}

void TrayNotificationPresenter::schedule(const LocalNotification &notification)
{
    qCInfo(lcDesktop) << "notification:" << notification.alertBody << (notification.hasSound ? "(sound)" : "");
    if (m_tray && m_tray->icon)
        m_tray->icon->showMessage(QGuiApplication::applicationDisplayName(), notification.alertBody);
}

namespace {
std::shared_ptr<LocalNotificationPresenter> &notificationPresenter()
{
    static std::shared_ptr<LocalNotificationPresenter> presenter = std::make_shared<RecordingNotificationPresenter>();
    return presenter;
}

std::shared_ptr<PushRegistrar> &pushRegistrar()
{
    static std::shared_ptr<PushRegistrar> registrar = std::make_shared<LocalPushRegistrar>();
    return registrar;
}

std::optional<AppRunState> g_stateOverride;
int g_badge = 0;
QString g_baseTitle;
std::function<bool()> g_microphone;
} // namespace

LocalNotificationPresenter &LocalNotifications::presenter()
{
    return *notificationPresenter();
}

void LocalNotifications::install(std::shared_ptr<LocalNotificationPresenter> presenter)
{
    notificationPresenter() = std::move(presenter);
}

void LocalPushRegistrar::registerForRemoteNotifications(std::function<void(const QByteArray &)> onToken,
                                                        std::function<void(const QString &)>)
{
    onToken(localToken());
}

QByteArray LocalPushRegistrar::localToken()
{
    // Fixed, so the back end sees one device across runs.
    return QCryptographicHash::hash("exhibition-desktop-push", QCryptographicHash::Sha256);
}

PushRegistrar &PushRegistration::registrar()
{
    return *pushRegistrar();
}

void PushRegistration::install(std::shared_ptr<PushRegistrar> registrar)
{
    pushRegistrar() = std::move(registrar);
}

QString PushRegistration::deviceTokenAndType(const QByteArray &token)
{
    return QStringLiteral("%1,%2").arg(QString::fromLatin1(token.toHex()), QStringLiteral("99"));
}

AppRunState AppState::current()
{
    if (g_stateOverride)
        return *g_stateOverride;
    PhoneWindow *window = PhoneWindow::keyWindow();
    if (!window || !window->isVisible() || window->isMinimized())
        return AppRunState::Background;
    return QGuiApplication::applicationState() == Qt::ApplicationActive ? AppRunState::Active : AppRunState::Inactive;
}

void AppState::setOverride(std::optional<AppRunState> state)
{
    g_stateOverride = state;
}

int AppBadge::number()
{
    return g_badge;
}

QString AppBadge::windowTitle()
{
    return g_badge > 0 ? QStringLiteral("%1 (%2)").arg(g_baseTitle).arg(g_badge) : g_baseTitle;
}

void AppBadge::setNumber(int number)
{
    g_badge = qMax(0, number);
    if (PhoneWindow *window = PhoneWindow::keyWindow())
        window->setWindowTitle(windowTitle());
}

void AppBadge::setBaseTitle(const QString &title)
{
    g_baseTitle = title;
    setNumber(g_badge);
}

bool Microphone::permitted()
{
    return g_microphone ? g_microphone() : true;
}

void Microphone::setPermitted(std::function<bool()> check)
{
    g_microphone = std::move(check);
}
