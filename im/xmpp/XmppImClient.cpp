// Session of the XMPP client: login, automatic login, reconnects, options and the stanzas
// that are not messages.
#include "im/xmpp/XmppImClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/ImJson.h"
#include "im/local/LocalImStore.h"
#include "im/xmpp/XmppImMapping.h"
#include "im/xmpp/XmppStream.h"
#include "platform/ClosingNetworkManager.h"
#include "platform/SecureStore.h"

using namespace XmppIm;

namespace {

// Runs the login state of one device's XMPP session and routes what its stream delivers. Manual
// and automatic logins meet in startSession, which opens the stream; its connected and
// disconnected signals then decide whether a login finishes, a reconnect is reported or the user
// is logged out. m_username names the session's user, m_connected tells whether the stream is up,
// and m_everConnected separates a first login from a reconnect. Handlers ignore signals while
// m_username is empty, so it is set before connecting. Stored options and the last username live
// in a JSON file, the password in the secure store.
const char kSessionFile[] = "/session.json";

// Used only for a login that never got through; a session lost later is reported to the listeners
// by its own callbacks. Codes without a case, such as a refused connection, become
// ServerNotReachable.
ImError streamError(int code)
{
    switch (code) {
    case XmppStream::AuthenticationFailed:
        return ImError(ImErrorCode::AuthenticationFailed);
    case XmppStream::Timeout:
        return ImError(ImErrorCode::ServerTimeout);
    case XmppStream::Conflict:
        return ImError(ImErrorCode::AlreadyLoggedIn);
    case XmppStream::RegistrationFailed:
        return ImError(ImErrorCode::UserAlreadyExists);
    default:
        return ImError(ImErrorCode::ServerNotReachable);
    }
}

} // namespace

// The result is built in a local stream config and copied only on success, so a failed parse
// leaves host, port and domain as they were. The domain already in config is handed to the parser
// as an input.
bool XmppImConfig::parseServer(const QString &text, XmppImConfig *config, QString *error)
{
    XmppStreamConfig stream;
    if (!XmppStreamConfig::fromServerSetting(text, config->domain, &stream, error))
        return false;
    config->host = stream.host;
    config->port = stream.port;
    config->domain = stream.domain;
    return true;
}

QString XmppImConfig::groupsDomain() const
{
    return groupsService.isEmpty() ? QStringLiteral("groups.") + domain : groupsService;
}

QString XmppImConfig::roomsDomain() const
{
    return roomsService.isEmpty() ? QStringLiteral("rooms.") + domain : roomsService;
}

// A clock passed in is kept by reference and shared with the stream, so it must outlive the
// client.
XmppImClient::XmppImClient(const XmppImConfig &config, const QString &dataDir, ImClock *clock)
    : m_config(config)
    , m_dataDir(dataDir)
    , m_clock(clock ? *clock : ImClock::system())
    , m_stream(std::make_unique<XmppStream>(nullptr, &m_clock))
    , m_network(new ClosingNetworkManager(this))
{
    // QFile does not create missing folders, so the folder has to exist before the session file is
    // first written.
    QDir().mkpath(m_dataDir);
    m_options = loadSession()["options"].toObject();
    connect(m_stream.get(), &XmppStream::connected, this, &XmppImClient::onConnected);
    connect(m_stream.get(), &XmppStream::disconnected, this, &XmppImClient::onDisconnected);
    connect(m_stream.get(), &XmppStream::conflict, this, &XmppImClient::onConflict);
    connect(m_stream.get(), &XmppStream::stanzaReceived, this, &XmppImClient::onStanza);
    connect(m_stream.get(), &XmppStream::stanzaAcked, this, [this](const QString &id) { onSendAcked(id); });
    // A stanza the stream gives up on completes its send with an error, so the caller's completion
    // does not wait for an ack.
    connect(m_stream.get(), &XmppStream::stanzaFailed, this,
            [this](const QString &id) { completeSend(id, ImError(ImErrorCode::ServerNotReachable)); });
}

XmppImClient::~XmppImClient()
{
    *m_alive = false;
    // Members are destroyed before ~QObject would drop the connections, and those declared after
    // m_stream go before it. A signal from the closing stream would otherwise run a handler on
    // destroyed lists.
    m_stream->disconnect(this);
}

std::unique_ptr<ImClient> XmppImClient::createDefault(const XmppImConfig &config)
{
    return std::make_unique<XmppImClient>(
        config, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/im/xmpp"));
}

QString XmppImClient::sdkVersion() const
{
    return QStringLiteral("xmpp-1.0");
}

ImError XmppImClient::notLoggedIn() const
{
    return ImError(ImErrorCode::UserNotLoggedIn);
}

// ---- addresses

QString XmppImClient::jidOf(const QString &username) const
{
    return username + QLatin1Char('@') + m_config.domain;
}

QString XmppImClient::userOf(const QString &jid) const
{
    const QString bare = XmppStream::bareJidOf(jid);
    const int at = bare.indexOf(QLatin1Char('@'));
    // at is -1 for a bare domain and 0 for an empty user part; neither names a user.
    if (at <= 0 || bare.mid(at + 1).compare(m_config.domain, Qt::CaseInsensitive) != 0)
        return {};
    return bare.left(at);
}

QString XmppImClient::groupJid(const QString &groupId) const
{
    return groupId + QLatin1Char('@') + m_config.groupsDomain();
}

QString XmppImClient::chatroomJid(const QString &chatroomId) const
{
    return chatroomId + QLatin1Char('@') + m_config.roomsDomain();
}

// ---- session file and options

QJsonObject XmppImClient::loadSession() const
{
    QFile file(m_dataDir + QLatin1String(kSessionFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ImJson::parseObject(file.readAll());
}

// Rewrites the whole file from m_options and m_username. With m_username empty the name is left
// out, which is how a logoff stops the next automatic login while the options stay.
void XmppImClient::saveSession() const
{
    QJsonObject session{{"options", m_options}};
    if (!m_username.isEmpty())
        session["username"] = m_username;
    QFile file(m_dataDir + QLatin1String(kSessionFile));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(session).toJson());
}

// The key contains the full JID, so the same username on two domains has two separate passwords.
QString XmppImClient::passwordKey(const QString &username) const
{
    return QStringLiteral("im.xmpp.password.") + jidOf(username);
}

QString XmppImClient::userDir(const QString &username) const
{
    return m_dataDir + QStringLiteral("/users/") + username;
}

// ---- start-up

ImError XmppImClient::registerSdk(const QString &appKey, const QString &apnsCertName, const QVariantMap &options)
{
    Q_UNUSED(apnsCertName);
    Q_UNUSED(options);
    if (appKey.isEmpty())
        return ImError(ImErrorCode::InvalidParameter, QStringLiteral("The application key is empty"));
    m_appKey = appKey;
    startAutoLogin();
    return {};
}

void XmppImClient::applicationEvent(ImAppEvent event, const QVariantMap &launchOptions)
{
    if (event == ImAppEvent::WillTerminate) {
        // The server is told the session ends rather than keeping it for a device that is
        // gone; nothing of the session changes on this side (it logs in again at the next start).
        const QSignalBlocker quiet(m_stream.get());
        m_stream->disconnectFromServer(1000);
        // The blocked signal means onDisconnected does not run here, so the flag is cleared by
        // hand while m_username and the stored password stay.
        m_connected = false;
    }
    StoredImClient::applicationEvent(event, launchOptions);
}

void XmppImClient::setAutoLoginEnabled(bool enabled)
{
    StoredChatManager::setAutoLoginEnabled(enabled);
    if (m_username.isEmpty())
        return;
    // The client keeps no password of its own; the stream's config is where the current one can be
    // read.
    const QString password = m_stream->config().password;
    // Storing needs a finished login, but removing needs only a username, so turning the option
    // off also works while the connection is away.
    if (enabled && isLoggedIn() && !password.isEmpty())
        SecureStore::shared().setValue(passwordKey(m_username), password);
    else if (!enabled)
        SecureStore::shared().remove(passwordKey(m_username));
}

void XmppImClient::startAutoLogin()
{
    // A login already under way or done has set m_username, and an automatic one must not replace
    // it.
    if (m_autoLoginStarted || !m_username.isEmpty())
        return;
    const QString username = loadSession()["username"].toString();
    if (!isAutoLoginEnabled() || username.isEmpty())
        return;
    const QString password = SecureStore::shared().value(passwordKey(username));
    if (password.isEmpty())
        return;
    // Set before the queued task runs, so a second call in between does not queue a second login.
    m_autoLoginStarted = true;
    // Queued so that registerSdk returns before listeners hear of the login.
    later([this, username, password] {
        notifyChat([&](ImChatListener *l) { l->willAutoLogin({{"username", username}}, {}); });
        startSession(username, password, true);
    });
}

// ---- login and logoff

bool XmppImClient::isLoggedIn() const
{
    return m_connected && !m_username.isEmpty();
}

// Stricter than isLoggedIn: the stream itself must also report that it is connected at this
// moment.
bool XmppImClient::isConnected() const
{
    return isLoggedIn() && m_stream->isConnected();
}

QVariantMap XmppImClient::loginInfo() const
{
    if (m_username.isEmpty())
        return {};
    return {{"username", m_username}, {"token", QString()}};
}

void XmppImClient::login(const QString &username, const QString &password, ImCompletion<QVariantMap> done)
{
    // m_loginDone and m_automaticLogin mark a login still in progress, which isLoggedIn does not
    // show before the connection is up.
    if (isLoggedIn() || m_loginDone || m_automaticLogin) {
        later([done] {
            if (done)
                done({}, ImError(ImErrorCode::AlreadyLoggedIn));
        });
        return;
    }
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    if (!validName.match(username).hasMatch() || password.isEmpty()) {
        later([done] {
            if (done)
                done({}, ImError(ImErrorCode::UserNotFound));
        });
        return;
    }
    // An empty completion is replaced by a no-op, because a set m_loginDone is also the sign that
    // a login is running.
    m_loginDone = done ? done : [](const QVariantMap &, const ImError &) {};
    startSession(username, password, false);
}

// Only starts the connection; the outcome arrives later through onConnected or onDisconnected,
// which call finishLogin.
void XmppImClient::startSession(const QString &username, const QString &password, bool automatic)
{
    m_automaticLogin = automatic;
    // Makes the next onConnected count as a first login, which opens the user's store and
    // completes the login.
    m_everConnected = false;
    m_username = username;
    XmppStreamConfig config;
    config.host = m_config.host;
    config.port = m_config.port;
    config.domain = m_config.domain;
    config.username = username;
    config.password = password;
    config.extraCaCertificates = m_config.extraCaCertificates;
    config.allowPlaintext = XmppStreamConfig::isLoopbackHost(m_config.host);
    config.registerAccount = m_config.registerAccounts;
    config.reconnectDelayMs = m_config.reconnectDelayMs;
    config.iqTimeoutMs = m_config.iqTimeoutMs;
    config.ackRequestDelayMs = m_config.ackRequestDelayMs;
    m_stream->connectToServer(config);
    // Stored before the server has judged it; onDisconnected removes it again if authentication
    // fails.
    if (isAutoLoginEnabled())
        SecureStore::shared().setValue(passwordKey(username), password);
}

// Reports the login's outcome to whoever started it: listeners for an automatic login, the stored
// completion for a manual one. With neither pending it does nothing.
void XmppImClient::finishLogin(const ImError &error)
{
    // Read before any callback runs, since a callback may change the session.
    const QVariantMap info = error ? QVariantMap() : loginInfo();
    if (m_automaticLogin) {
        m_automaticLogin = false;
        notifyChat([&](ImChatListener *l) { l->didAutoLogin(info, error); });
        notifyChat([&](ImChatListener *l) { l->didLogin(info, error); });
    } else if (m_loginDone) {
        const auto done = std::move(m_loginDone);
        // Cleared before the call, so the completion may itself call login without being answered
        // AlreadyLoggedIn.
        m_loginDone = nullptr;
        done(info, error);
    }
}

void XmppImClient::onConnected(bool resumed)
{
    if (m_username.isEmpty())
        return;
    // The stream reconnects by itself and signals connected each time; only the first one after
    // startSession ends a login.
    const bool first = !m_everConnected;
    m_everConnected = true;
    m_connected = true;
    if (first) {
        if (!m_store)
            m_store = std::make_unique<LocalImStore>(userDir(m_username));
        // The last archive id this user's store has recorded is loaded before setUpSession starts
        // the offline phase.
        m_lastArchiveId = m_store->setting(QStringLiteral("archive"))["last"].toString();
        // The username reaches the file only now, so a login that fails does not become the next
        // automatic one.
        saveSession();
        // Covers automatic login being turned on while the login was running: setAutoLoginEnabled
        // stores nothing until isLoggedIn is true.
        if (isAutoLoginEnabled() && !m_stream->config().password.isEmpty())
            SecureStore::shared().setValue(passwordKey(m_username), m_stream->config().password);
    }
    notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Connected); });
    if (first)
        finishLogin({});
    else
        notifyChat([](ImChatListener *l) { l->didAutoReconnectFinished({}); });
    setUpSession(resumed);
}

// A resumed stream keeps its server-side state, so carbons, roster, blacklist, bookmarks and
// presence are set up only for a new one. The offline phase runs in both cases.
void XmppImClient::setUpSession(bool resumed)
{
    if (!resumed) {
        // The reply is ignored, so a server without carbons does not hold up or fail the session.
        m_stream->sendIq(XmlElement(QStringLiteral("iq"))
                             .withAttribute(QStringLiteral("type"), QStringLiteral("set"))
                             .withChild(XmlElement(QStringLiteral("enable"), kCarbonsNs)),
                         [](const XmlElement &) {});
        m_stream->sendIq(XmlElement(QStringLiteral("iq"))
                             .withAttribute(QStringLiteral("type"), QStringLiteral("get"))
                             .withChild(XmlElement(QStringLiteral("query"), kRosterNs)),
                         [this](const XmlElement &reply) {
                             if (reply.attribute(QStringLiteral("type")) == QLatin1String("result"))
                                 applyRoster(reply.firstChild(QStringLiteral("query"), kRosterNs));
                         });
        fetchBlockedList({});
        loadGroupBookmarks({});
        // Sent after the roster request, the order XMPP recommends: presence makes this device
        // available, and contacts' presence starts to arrive.
        m_stream->send(XmlElement(QStringLiteral("presence")));
    }
    startOfflinePhase();
}

void XmppImClient::onDisconnected(int code, const QString &reason)
{
    Q_UNUSED(reason);
    if (m_username.isEmpty())
        return;
    if (!m_everConnected) {
        // The login itself failed: nothing of this user stays.
        m_stream->disconnectFromServer();
        // Copied because the password key below is built from the name after m_username has been
        // cleared.
        const QString user = m_username;
        m_username.clear();
        m_connected = false;
        m_store.reset();
        // Other failures, such as a time-out, keep the password, so an automatic login can be
        // tried again at the next start.
        if (code == XmppStream::AuthenticationFailed)
            SecureStore::shared().remove(passwordKey(user));
        finishLogin(streamError(code));
        return;
    }
    // Failed reconnect attempts can signal again. With m_connected already false they are silent,
    // so one loss followed by three failed attempts gives one Disconnected and one
    // willAutoReconnect.
    const bool wasConnected = m_connected;
    m_connected = false;
    m_inOfflinePhase = false;
    if (code == XmppStream::Conflict || code == XmppStream::AuthenticationFailed) {
        // The session is over for good (another device has it, or the account is gone): the
        // login goes as after a logoff, so a later logoff answers 1002 and nothing logs in
        // again by itself.
        m_stream->disconnectFromServer();
        SecureStore::shared().remove(passwordKey(m_username));
        // Runs before the listeners are told, so one that asks isLoggedIn or starts a new login
        // finds the old session gone.
        becomeLoggedOut();
        if (wasConnected)
            notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Disconnected); });
        if (code == XmppStream::Conflict)
            notifyChat([](ImChatListener *l) { l->didLoginFromOtherDevice(); });
        else
            notifyChat([](ImChatListener *l) { l->didRemovedFromServer(); });
        return;
    }
    if (wasConnected) {
        notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Disconnected); });
        notifyChat([](ImChatListener *l) { l->willAutoReconnect(); });
    }
}

void XmppImClient::onConflict()
{
    // disconnected(Conflict) follows and tells the listeners.
}

// Forgets the user's session state but neither closes the stream nor removes the password. Callers
// do both first, as the password key needs m_username.
void XmppImClient::becomeLoggedOut()
{
    m_username.clear();
    m_connected = false;
    m_everConnected = false;
    m_inOfflinePhase = false;
    m_store.reset();
    m_buddies.clear();
    m_blocked.clear();
    m_buddyRequests.clear();
    m_refusedRequests.clear();
    m_groups.clear();
    m_groupIds.clear();
    m_blockedGroupIds.clear();
    m_chatrooms.clear();
    m_calls.clear();
    m_offlineBatch.clear();
    m_offlineCommands.clear();
    m_batchIds.clear();
    m_ownQueryIds.clear();
    m_roomCatchUps.clear();
    m_uploadService.clear();
    m_uploadOrigin.clear();
    // Comes after m_username is cleared, so the file is written without a username.
    saveSession();
}

void XmppImClient::logoff(bool unbindDeviceToken, ImDone done)
{
    Q_UNUSED(unbindDeviceToken);
    // The check runs inside the queued task, so of two logoffs called in a row the second finds no
    // user and answers UserNotLoggedIn.
    later([this, done] {
        if (m_username.isEmpty()) {
            if (done)
                done(notLoggedIn());
            return;
        }
        const bool wasConnected = m_connected;
        const QString user = m_username;
        m_stream->disconnectFromServer();
        SecureStore::shared().remove(passwordKey(user));
        becomeLoggedOut();
        if (wasConnected)
            notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Disconnected); });
        if (done)
            done({});
    });
}

// ---- stanzas

void XmppImClient::iq(const XmlElement &request, std::function<void(const XmlElement &, const ImError &)> done)
{
    if (!isLoggedIn()) {
        later([done, this] {
            if (done)
                done({}, notLoggedIn());
        });
        return;
    }
    m_stream->sendIq(request, [done](const XmlElement &reply) {
        if (done)
            done(reply, errorOf(reply, Target::Other));
    });
}

void XmppImClient::onStanza(const XmlElement &stanza)
{
    if (m_username.isEmpty())
        return;
    if (stanza.name() == QLatin1String("message"))
        onMessageStanza(stanza);
    else if (stanza.name() == QLatin1String("presence"))
        onPresence(stanza);
    else if (stanza.name() == QLatin1String("iq"))
        onIqRequest(stanza);
}

void XmppImClient::onIqRequest(const XmlElement &iq)
{
    const QString type = iq.attribute(QStringLiteral("type"));
    // Results and errors are dropped, since answering them with an error could make two sides
    // reply to each other endlessly.
    if (type != QLatin1String("set") && type != QLatin1String("get"))
        return;
    // Pushes are the server's for this account only: from nobody or from the own bare JID.
    const QString from = iq.attribute(QStringLiteral("from"));
    // The resource is stripped before comparing, so a push from any of the account's own full JIDs
    // also counts.
    const bool fromOwnAccount = from.isEmpty() || XmppStream::bareJidOf(from) == m_stream->bareJid();
    if (type == QLatin1String("set") && fromOwnAccount) {
        const XmlElement roster = iq.firstChild(QStringLiteral("query"), kRosterNs);
        const bool blocking = iq.hasChild(QStringLiteral("block"), kBlockingNs)
            || iq.hasChild(QStringLiteral("unblock"), kBlockingNs);
        if (!roster.isNull() || blocking) {
            if (!roster.isNull())
                onRosterPush(roster);
            else
                onBlocklistPush(iq);
            // Each push is acknowledged with its own id, which the server uses to match the result
            // to its request.
            XmlElement result(QStringLiteral("iq"));
            result.setAttribute(QStringLiteral("type"), QStringLiteral("result"));
            result.setAttribute(QStringLiteral("id"), iq.attribute(QStringLiteral("id")));
            if (!from.isEmpty())
                result.setAttribute(QStringLiteral("to"), from);
            m_stream->send(result);
            return;
        }
    }
    // XMPP requires an answer to each get or set, so requests not handled above, including a
    // roster set from a stranger, are refused.
    m_stream->send(XmppStream::makeErrorReply(iq, QStringLiteral("service-unavailable")));
}
