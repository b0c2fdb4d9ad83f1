/*
 * Runs the app from launch to quit: it builds the window and root screen, starts messaging and
 * push, and keeps the shown login state right. Automatic login has two halves, the IM session and
 * the back end, which finish in no fixed order; each half records its result in a member so that
 * the other can see it. The shared login flag becomes 1 here only after a back-end success with no
 * IM failure before it. A failure of either half sets it to 0 and ends a running IM session, and
 * the main screen then refreshes its tabs from that flag.
 */
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "baas/Baas.h"
#include "core/model/TableRecords.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginSession.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "core/util/AppConfig.h"
#include "exhibitions/HomeListPrefetch.h"
#include "im/ImChatManager.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureStore.h"
#include "platform/StartTrace.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageWarmUp.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/Resources.h"
#include "shell/DesktopServices.h"
#include "shell/FeatureWiring.h"
#include "shell/MainViewController.h"
#include "shell/PendingApplyList.h"
#include "shell/ShellTexts.h"

Q_LOGGING_CATEGORY(lcApp, "exh.app")

namespace {

// Points to the delegate from its constructor to its destructor and is null outside that time, so
// callers of shared() must expect null.
AppDelegate *g_delegate = nullptr;

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

// The title is a key looked up in ShellTexts, while the message is shown as given; callers pass
// finished text for it.
void alert(const QString &titleKey, const QString &message)
{
    AlertRequest request;
    request.title = ShellTexts::text(titleKey);
    request.message = message;
    request.buttons = {ShellTexts::text(QStringLiteral("ok"))};
    Alerts::presenter().present(std::move(request));
}

// Turns the desktop window's changes into a phone's application events.
class WindowEvents : public QObject
{
public:
    explicit WindowEvents(AppDelegate *delegate)
        : m_delegate(delegate)
    {
    }

protected:
    // Returns false on every path, so the window still handles the events that are watched here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window)
            return false;
        if (event->type() == QEvent::WindowStateChange) {
            // Becoming minimized means background, and leaving the minimized state means
            // foreground. Other changes, such as normal to maximized, match neither test and send
            // nothing.
            const auto *change = static_cast<QWindowStateChangeEvent *>(event);
            if (window->isMinimized())
                m_delegate->applicationEvent(ImAppEvent::DidEnterBackground);
            else if (change->oldState() & Qt::WindowMinimized)
                m_delegate->applicationEvent(ImAppEvent::WillEnterForeground);
        } else if (event->type() == QEvent::ActivationChange) {
            // Gaining and losing focus are separate from minimizing: a window that is merely
            // covered by another active one resigns active without entering the background.
            m_delegate->applicationEvent(window->isActiveWindow() ? ImAppEvent::DidBecomeActive
                                                                  : ImAppEvent::WillResignActive);
        }
        return false;
    }

private:
    AppDelegate *m_delegate;
};

template <class T>
void logTable()
{
    const RecordMeta &meta = recordMeta<T>();
    qCInfo(lcApp).noquote() << QStringLiteral("%1 create table sql :\n%2\n")
                                   .arg(QString(meta.className), TableStore::createTableStatement(meta));
}

} // namespace

// This one QObject filters the window's events, identifies the notification observer, and serves
// as the life sign for late callbacks. Once it is deleted, the QPointers to it turn null and the
// timers and connections bound to it no longer fire.
AppDelegate::AppDelegate()
    : m_lifeline(std::make_unique<WindowEvents>(this))
{
    g_delegate = this;
}

AppDelegate::~AppDelegate()
{
    // Listener and observer leave before the window is destroyed, because their handlers use the
    // main controller and the window.
    unRegisterIMNotification();
    NotificationCenter::defaultCenter().removeObserver(m_lifeline.get());
    // The window deletes the screens; the main controller goes with it.
    m_window.reset();
    // Checked so that destroying an older delegate does not clear the pointer to a newer one.
    if (g_delegate == this)
        g_delegate = nullptr;
}

AppDelegate *AppDelegate::shared()
{
    return g_delegate;
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    // The home tab's requests are the first thing the user waits for: they leave before any
    // screen is built, and the home's lists take their replies.
    HttpUtil::sharedManager().warmUp();
    HomeListPrefetch::startAtLaunch();
    // The pictures of the first screen's bars and tabs are read on a worker meanwhile.
    ImageWarmUp::start({QStringLiteral("icon_navbar_background"), QStringLiteral("icon_tabbar_01.png"),
                        QStringLiteral("icon_tabbar_hl_01.png"), QStringLiteral("icon_tabbar_02"),
                        QStringLiteral("icon_tabbar_hl_02"), QStringLiteral("icon_tabbar_03"),
                        QStringLiteral("icon_tabbar_hl_03"), QStringLiteral("icon_tabbar_04"),
                        QStringLiteral("icon_tabbar_hl_04"), QStringLiteral("icon_root_search"),
                        QStringLiteral("icon_qrcode_scan_white"), QStringLiteral("icon_main_add"),
                        QStringLiteral("main_badge"), QStringLiteral("icon_top"), QStringLiteral("icon_top_hl"),
                        QStringLiteral("icon_banner_default"), QStringLiteral("icon_image_default")});
    FeatureWiring::install();
    m_window = std::make_unique<PhoneWindow>();
    AppBadge::setBaseTitle(QStringLiteral("展会"));
    // Installed before the window is shown, so its first activation already reaches the IM client.
    m_window->installEventFilter(m_lifeline.get());
    NotificationCenter::defaultCenter().addObserver(m_lifeline.get(), QStringLiteral("loginStateChange"),
                                                    [this](const Notification &) { loginStateChange(); });
    // The shared bar look is set before loginStateChange makes the navigation controller, so the
    // first bar can start with it.
    setupAppearance();
    qCInfo(lcApp) << "location service key set," << AppConfig::locationKey().size() << "characters";
    setupLocalDataBase();
    StartTrace::markOnce("local-tables-logged");
    imApplicationDidFinishLaunching(launchOptions);
    StartTrace::markOnce("im-started");
    startBaasClient(baasClient());
    StartTrace::markOnce("baas-started");
    // Each launch starts as logged out, whatever was stored. If the silent login succeeds later,
    // its reply sets the flag to 1 and keepLoginState updates the tabs.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    // Called directly, not through the notification, because the root screen must exist before the
    // window is shown a few lines below.
    loginStateChange();
    StartTrace::markOnce("root-installed");
    m_window->makeKeyWindow();
    m_window->setWindowTitle(AppBadge::windowTitle());
    m_window->show();
    return true;
}

void AppDelegate::setupAppearance()
{
    const QColor tint(254, 88, 43);
    // Starts from the current palette of line edits and changes the selection colour alone; other
    // widget types keep their palettes.
    QPalette fields = QApplication::palette("QLineEdit");
    fields.setColor(QPalette::Highlight, tint);
    QApplication::setPalette(fields, "QLineEdit");
    NavigationBar::Appearance &bar = NavigationBar::appearance();
    bar.backgroundImage = Resources::image(QStringLiteral("icon_navbar_background"));
    bar.titleColor = QColor(245, 245, 245);
    QFont title(QStringLiteral("HelveticaNeue-CondensedBlack"));
    title.setPointSizeF(21);
    title.setBold(true);
    bar.titleFont = title;
    bar.tint = Qt::white;
}

// Logs the definitions only; the tables are made on first use.
void AppDelegate::setupLocalDataBase()
{
    logTable<ContactsDetail>();
    logTable<UserCardDetail>();
    logTable<User4List>();
    logTable<FriendDetail>();
    logTable<CityBean>();
    logTable<ExhibitionTypeBean>();
    logTable<UserMini4List>();
    logTable<ContactsGroupDetail>();
    logTable<ContactsPendingBean>();
    logTable<ForumTypeDigest>();
}

void AppDelegate::loginStateChange()
{
    // The controllers are built on the first call only. Later login changes put the same
    // navigation controller back as root and refresh its tabs.
    const bool launching = !m_mainController;
    if (launching) {
        m_mainController = new MainViewController;
        m_navigation = new NavigationController(m_mainController);
        m_navigation->setObjectName(QStringLiteral("rootNavigation"));
        StartTrace::markOnce("root-built");
    }
    m_window->setRootViewController(m_navigation);
    m_navigation->setNavigationBarHidden(true);
    m_navigation->setNavigationBarHidden(false);
    // At launch the hidden tabs choose their faces after the first paint (they read the
    // same login flag then, and no one sees them before).
    if (launching)
        m_mainController->checkAndSetupSubviewsAtLaunch();
    else
        m_mainController->checkAndSetupSubviews();
}

// Instant messaging

void AppDelegate::imApplicationDidFinishLaunching(const QVariantMap &launchOptions)
{
    // Present when a push opened the app. A missing key gives an empty map, and the step is
    // skipped.
    const QVariantMap remote = launchOptions.value(QStringLiteral("remoteNotification")).toMap();
    if (!remote.isEmpty())
        didReceiveRemoteNotification(remote);
    registerRemoteNotification();
    StartTrace::markOnce("push-registered");
    ImClient &client = ImClient::shared();
    StartTrace::markOnce("im-client-made");
    // A failed registration is logged and the launch goes on, so the rest of the app still starts.
    const ImError error = client.registerSdk(AppConfig::imAppKey(), AppConfig::pushCertName(),
                                             {{QStringLiteral("consoleLogger"), true}});
    if (error)
        qCWarning(lcApp) << "IM client registration failed:" << error.description;
    StartTrace::markOnce("im-client-registered");
    chat().setAutoFetchBuddyList(true);
    // The listener is in place before the client hears of the launch on the next line, so login
    // callbacks set off by that event are not missed.
    registerIMNotification();
    client.applicationEvent(ImAppEvent::DidFinishLaunching, launchOptions);
    setupNotifiers();
}

void AppDelegate::registerRemoteNotification()
{
    // Starting the app clears the badge, before the push registration has answered.
    AppBadge::setNumber(0);
    PushRegistration::registrar().registerForRemoteNotifications(
        [this](const QByteArray &token) { didRegisterForRemoteNotifications(token); },
        [this](const QString &error) { didFailToRegisterForRemoteNotifications(error); });
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray &token)
{
    ImClient::shared().registerDeviceToken(token);
    qCInfo(lcApp).noquote() << "deviceToken =" << QString::fromLatin1(token.toHex());
    UserDefaults &defaults = UserDefaults::standard();
    // Stored for the back end: loginWithUsername sends this value as p.str3. A login that runs
    // before the token arrives sends what an earlier run stored.
    defaults.setValue(SessionKeys::kDeviceTokenAndType, PushRegistration::deviceTokenAndType(token));
    defaults.synchronize();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const QString &error)
{
    ImClient::shared().failToRegisterRemoteNotification(error);
    alert(QStringLiteral("apns.failToRegisterApns"), error);
}

// A payload is the push service's data: only its alert text is shown, never the raw payload.
void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload)
{
    // The alert may be a plain text or a map with a body: {"aps":{"alert":"Hi"}} and
    // {"aps":{"alert":{"body":"Hi"}}} both give "Hi". Other shapes that cannot become text give an
    // empty string.
    const QVariant alertValue = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert"));
    QString text = alertValue.typeId() == QMetaType::QVariantMap
        ? alertValue.toMap().value(QStringLiteral("body")).toString()
        : (alertValue.canConvert<QString>() ? alertValue.toString() : QString());
    qCInfo(lcApp).noquote() << "launched from a push:"
                            << QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact);
    // Trimmed first, so a text of spaces alone opens no empty alert.
    text = text.trimmed();
    if (text.isEmpty())
        return;
    alert(QStringLiteral("apns.content"), text);
}

void AppDelegate::registerIMNotification()
{
    // Removing first keeps a repeated call from adding the listener twice, which would deliver
    // each event twice.
    unRegisterIMNotification();
    chat().addListener(this);
}

void AppDelegate::unRegisterIMNotification()
{
    chat().removeListener(this);
}

void AppDelegate::setupNotifiers()
{
    // The lifeline as context ends this connection with the delegate, so a quit after that does
    // not call into a deleted object.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_lifeline.get(),
                     [this] { applicationEvent(ImAppEvent::WillTerminate); });
}

void AppDelegate::applicationEvent(ImAppEvent event)
{
    ImClient::shared().applicationEvent(event);
}

// The IM client is about to log in by itself, and this is where the back-end half starts beside
// it. An error here ends the attempt before the back end is asked.
void AppDelegate::willAutoLogin(const QVariantMap &, const ImError &error)
{
    if (error) {
        m_imAutoLogin = AutoLoginHalf::Failed;
        autoLoginFailed();
        return;
    }
    m_imAutoLogin = AutoLoginHalf::Running;
    const SecureStore &store = SecureStore::shared();
    const QString username = store.value(SessionKeys::kLoginUserName);
    const QString password = store.value(SessionKeys::kLoginUserPassword);
    if (username.isEmpty() || password.isEmpty()) {
        // The credentials are gone (a keyring-less desktop forgets them at exit): the back
        // end cannot be logged in, so the IM session ends as soon as it is in. The user's
        // data stays for the next login.
        qCInfo(lcApp) << "no stored credentials; automatic login ended";
        m_backEndAutoLogin = AutoLoginHalf::Failed;
        return;
    }
    // Marked as running before the request leaves, so its reply handler is what writes the final
    // result.
    m_backEndAutoLogin = AutoLoginHalf::Running;
    loginWithUsername(username, password);
    chat().importDataToNewDatabase();
    chat().loadDataFromDatabase();
}

void AppDelegate::didAutoLogin(const QVariantMap &, const ImError &error)
{
    if (error) {
        m_imAutoLogin = AutoLoginHalf::Failed;
        autoLoginFailed();
        return;
    }
    m_imAutoLogin = AutoLoginHalf::Succeeded;
    // Covers the back end failing first. silentLoginFailed then found no IM session to end,
    // because the IM half was not in yet; the mark it left is read here, and the session is ended
    // now. A back end that is still running passes this test, and if it fails later,
    // silentLoginFailed ends the session itself.
    if (m_backEndAutoLogin == AutoLoginHalf::Failed) {
        endImSessionBehindLoggedOutApp();
        return;
    }
    chat().fetchMyGroups([](const QList<ImGroup> &, const ImError &) {});
    chat().setApnsNickname(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserRealName),
                           [](const ImError &) {});
}

// The user is logged out for this run, nothing more: the tables, time stamps and session
// values stay, and the next login of the same user finds them. Only a logout empties them.
void AppDelegate::autoLoginFailed()
{
    // The flag must fall before the next call, which does nothing while it is 1, and before the
    // notification, whose handler refreshes the tabs from it.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    endImSessionBehindLoggedOutApp();
    NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
    alert(QStringLiteral("prompt"), ShellTexts::text(QStringLiteral("login.errorAutoLogin")));
}

// The app shows logged out: an IM session must not go on behind it (messages, calls and
// badges of a user who is not there). The IM logoff alone; the user's data stays.
void AppDelegate::endImSessionBehindLoggedOutApp()
{
    // Does nothing while the app counts as logged in or when there is no IM session, so both
    // failure paths can call it without checking first.
    if (KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1 || !chat().isLoggedIn())
        return;
    qCInfo(lcApp) << "app logged out: the IM session ends too";
    // The answer may come after the delegate is gone. The guard is tested before a member is used.
    QPointer<QObject> alive(m_lifeline.get());
    chat().logoff(true, [this, alive](const ImError &error) {
        // A failed logoff is only logged; the tabs are refreshed either way, since the app already
        // shows as logged out.
        if (error)
            qCInfo(lcApp) << "IM logoff answered" << error.code;
        if (alive)
            keepLoginState();
    });
}

// Logs in to the back end without showing a login screen. The outcome comes later through one of
// two callbacks: a reply, which may still carry a refusal code, or a network error.
void AppDelegate::loginWithUsername(const QString &username, const QString &password)
{
    if (username.isEmpty() || password.isEmpty()) {
        qCInfo(lcApp) << "no stored credentials; silent login skipped";
        return;
    }
    const HttpParams params{
        {QStringLiteral("p.str1"), username},
        {QStringLiteral("p.str2"), password},
        {QStringLiteral("p.str3"), UserDefaults::standard().stringForKey(SessionKeys::kDeviceTokenAndType)},
    };
    // Both callbacks hold this guard and return at once if the delegate has been destroyed while
    // the request was under way.
    QPointer<QObject> alive(m_lifeline.get());
    auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
    HttpUtil::sharedManager().accountVerify(
        params,
        [this, alive, username, password, &account](HttpOperation *operation, const QJsonObject &reply) {
            if (!alive)
                return;
            const int code = replyCode(reply);
            // The request itself worked but the back end refused it, so the user sees the reply's
            // code and description. A network error, handled further below, is only logged.
            if (code != kReplyCodeSuccess) {
                account.showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                silentLoginFailed();
            } else {
                // The session cookie comes from the reply's header, not its body, and is stored
                // together with the user and the credentials for later requests.
                const QString cookie = KIVAccountUtilBsn::cookieFromSetCookieHeader(operation->responseHeader("Set-Cookie"));
                const auto user = UtilBsn::sharedUtilBsn().accountVertifyWithResponseObject(reply);
                qCInfo(lcApp) << "KIVH自动登录成功";
                LoginSession::store(user.value_or(LoginUserInfo{}), username, password, cookie);
                // Recorded even when the IM half has already failed: the mark tells how this half
                // ended, while the login flag below combines both.
                m_backEndAutoLogin = AutoLoginHalf::Succeeded;
                // After the IM half failed the user was told to log in again: the app stays
                // logged out rather than run without its IM session.
                account.setIsLoginFlag(m_imAutoLogin == AutoLoginHalf::Failed ? 0 : 1);
            }
            // Runs after success and refusal alike, 10 ms later from the event loop, when the flag
            // has its final value. The guard as context drops the call if the delegate goes first.
            QTimer::singleShot(10, alive, [this] { keepLoginState(); });
        },
        [this, alive](HttpOperation *, const HttpError &error) {
            if (!alive)
                return;
            qCInfo(lcApp).noquote() << QStringLiteral("KIVH登录失败->%1").arg(error.message);
            silentLoginFailed();
            QTimer::singleShot(10, alive, [this] { keepLoginState(); });
        });
}

void AppDelegate::silentLoginFailed()
{
    // The mark is set before the session is ended, so an IM login that completes afterwards still
    // learns of this failure in didAutoLogin.
    m_backEndAutoLogin = AutoLoginHalf::Failed;
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    endImSessionBehindLoggedOutApp();
}

// Refreshes the tabs for the current flag without putting the root controller in place again, as
// loginStateChange does. Before the root screen exists there is nothing to refresh.
void AppDelegate::keepLoginState()
{
    qCInfo(lcApp) << "keepLoginState";
    if (m_mainController)
        m_mainController->checkAndSetupSubviews();
}

void AppDelegate::didReceiveBuddyRequest(const QString &username, const QString &)
{
    // Only the count is refreshed here; the request itself is not stored by this method. A request
    // without a user name is ignored.
    if (!username.isEmpty() && m_mainController)
        m_mainController->setupUntreatedApplyCount();
}

void AppDelegate::didLeaveGroup(const ImGroup &group, ImLeaveReason reason, const ImError &)
{
    QString name = group.subject;
    // The group may come without its subject, so the name is looked up by id in the client's own
    // list. If the id is not there, the name stays empty.
    if (name.isEmpty()) {
        for (const ImGroup &known : chat().groupList()) {
            if (known.groupId == group.groupId) {
                name = known.subject;
                break;
            }
        }
    }
    // Being removed by others is the one reason that is announced; leaving for another reason
    // stays silent.
    if (reason == ImLeaveReason::BeRemoved)
        showAlertWithMessage(ShellTexts::format(QStringLiteral("group.beKicked"), {name}));
}

void AppDelegate::didReceiveRejectApplyToJoinGroup(const QString &, const QString &groupName, const QString &reason,
                                                   const ImError &)
{
    // A given reason replaces the standard sentence entirely, so the group's name then appears
    // only if the reason contains it.
    const QString message = reason.isEmpty() ? ShellTexts::format(QStringLiteral("group.beRefusedToJoin"), {groupName})
                                             : reason;
    alert(QStringLiteral("prompt"), message);
}

void AppDelegate::didReceiveApplyToJoinGroup(const QString &groupId, const QString &groupName,
                                             const QString &applicant, const QString &reason, const ImError &error)
{
    // Without a group and an applicant there is nothing the user could answer, so such a request
    // is dropped silently.
    if (groupId.isEmpty() || applicant.isEmpty())
        return;
    // Built before the error check because both outcomes use it: inside the failure alert, or as
    // the message of the stored request.
    const QString text = reason.isEmpty()
        ? ShellTexts::format(QStringLiteral("group.applyJoin"), {applicant, groupName})
        : ShellTexts::format(QStringLiteral("group.applyJoinWithName"), {applicant, groupName, reason});
    // A request that came with an error is shown but not added to the list, so it does not raise
    // the count.
    if (error) {
        alert(QStringLiteral("error"), ShellTexts::format(QStringLiteral("group.sendApplyFail"), {text, error.description}));
        return;
    }
    // Stored under the logged-in IM user's name, so requests can be kept apart when several users
    // share the computer.
    PendingApplyList::shared().addNewApply({{QStringLiteral("title"), groupName},
                                            {QStringLiteral("groupId"), groupId},
                                            {QStringLiteral("username"), applicant},
                                            {QStringLiteral("groupname"), groupName},
                                            {QStringLiteral("applyMessage"), text},
                                            {QStringLiteral("applyStyle"), 2}},
                                           chat().loginInfo().value(QStringLiteral("username")).toString());
    // Comes after the entry is added, so the new count can include it.
    if (m_mainController)
        m_mainController->setupUntreatedApplyCount();
}

void AppDelegate::didAcceptInvitationFromGroup(const ImGroup &group, const ImError &error)
{
    if (error)
        return;
    // A group without a subject is shown by its id, so the sentence does not have a gap where the
    // name belongs.
    const QString name = group.subject.isEmpty() ? group.groupId : group.subject;
    alert(QStringLiteral("prompt"), ShellTexts::format(QStringLiteral("group.agreedAndJoined"), {name}));
}

void AppDelegate::didConnectionStateChanged(ImConnectionState state)
{
    // A change that comes before the root screen is built is not kept for later.
    if (m_mainController)
        m_mainController->networkChanged(state);
}
