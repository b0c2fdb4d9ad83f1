/*
 * Runs the client side of an XMPP connection: it finds the server, secures the link, logs in,
 * opens or resumes a session, and then carries stanzas both ways. Socket data goes through
 * onReadyRead and readEvents to handleElement, where the phase decides which answer is acceptable
 * and what is sent next; becomeReady ends every successful login. Outgoing stanzas wait in a queue
 * until then, and with stream management they are also held until acked, so that a lost link need
 * not lose them. Failures and closings end in teardown, which decides what survives for a later
 * login. Signals and reply handlers may close or restart the stream from inside a call, so loops
 * compare a saved epoch before they go on.
 */
#include "im/xmpp/XmppStream.h"

#include <QDnsLookup>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <optional>

#include "im/ImClock.h"
#include "im/xmpp/ScramClient.h"
#include "im/xmpp/XmppNamespaces.h"
#include "im/xmpp/XmppStanzaReader.h"

// State changes only: never passwords, SASL data or stanza content.
Q_LOGGING_CATEGORY(lcXmpp, "exh.im.xmpp", QtWarningMsg)

namespace {

// The step of the login, finer than the public State: everything from Resolving to WaitResumed is
// shown outside as Connecting. The Wait values name the answer that handleElement expects next.
enum class Phase {
    Idle,
    Resolving,
    TcpConnecting,
    WaitHeader,
    WaitFeatures,
    WaitTlsProceed,
    TlsHandshake,
    WaitSasl,
    WaitRegister,
    WaitBind,
    WaitSession,
    WaitEnabled,
    WaitResumed,
    Ready,
};

struct Target
{
    QString host;
    quint16 port;
};

// The id is held beside the stanza so that acks and failures can be reported by id without looking
// into the XML again.
struct Outbound
{
    QString id;
    XmlElement stanza;
};

// A request whose answer is still due. The addressee is kept because an answer is matched by
// sender as well as by id. Whoever takes an entry out of the hash also disposes of its timer.
struct PendingIq
{
    XmppStream::ReplyHandler handler;
    QString to;
    QTimer *timer = nullptr;
};

// Tells what counts towards the stream management totals: message, presence and iq in the client
// namespace. The r and a elements are not stanzas, and counting them would put both sides' numbers
// out of step.
bool isStanza(const XmlElement &e)
{
    return e.namespaceUri() == XmppNs::client
        && (e.name() == QLatin1String("message") || e.name() == QLatin1String("presence")
            || e.name() == QLatin1String("iq"));
}

// Builds the error a server would have sent, so that reply handlers see timeouts and lost links in
// the same form as real refusals. The from attribute is left out when there is no address to name.
XmlElement errorIq(const QString &id, const QString &from, const QString &condition)
{
    XmlElement reply(QStringLiteral("iq"), XmppNs::client);
    reply.setAttribute(QStringLiteral("type"), QStringLiteral("error")).setAttribute(QStringLiteral("id"), id);
    if (!from.isEmpty())
        reply.setAttribute(QStringLiteral("from"), from);
    XmlElement error(QStringLiteral("error"));
    error.setAttribute(QStringLiteral("type"), QStringLiteral("cancel"));
    error.addChild(XmlElement(condition, XmppNs::stanzaErrors));
    reply.addChild(error);
    return reply;
}

} // namespace

class XmppStream::Private
{
public:
    Private(XmppStream *q, ImClock &clock)
        : q(q)
        , clock(clock)
    {
    }

    XmppStream *q;
    ImClock &clock;
    XmppStreamConfig config;
    State state = State::Disconnected;
    Phase phase = Phase::Idle;
    QSslSocket *socket = nullptr;
    QDnsLookup *dns = nullptr;
    std::unique_ptr<XmppStanzaReader> reader;
    // Servers still to be tried for this login, best first; connectNextTarget takes them off the
    // front.
    QList<Target> targets;
    // Stays empty until a TCP connection fails, which lets connectNextTarget tell a refused
    // connection from having had nothing to try.
    QString lastConnectError;
    QString server; // "host:port" of the link being made, for the logs
    quint64 epoch = 0; // changes whenever a link is torn down
    quint64 idCounter = 0;
    QString idPrefix;

    bool tls = false;
    bool authenticated = false;
    // Limits in-band registration to one attempt per link, so a login refused again after
    // registering ends instead of going round.
    bool registerTried = false;
    QString boundJid;
    // The offer of the latest stream header. It is replaced after TLS and again after login, since
    // the server may offer different things at each stage.
    XmlElement features;
    std::optional<ScramClient> scram;
    // Tells the two kinds of SCRAM challenge apart: before our final message it carries the
    // server's salt and nonce, after it the server's signature.
    bool scramFinalSent = false;
    bool usingPlain = false;

    // Stream management.
    bool smEnabled = false;
    QString smId;             // resumable session, kept across a lost link
    quint32 inCount = 0;      // stanzas handled from the server
    quint32 outAcked = 0;     // server's last h
    // Oldest first: the front is stanza number outAcked + 1 in the server's count, which is why an
    // ack can be applied by count alone, without ids.
    std::deque<Outbound> unacked; // sent since enable, not acked yet
    QList<Outbound> waiting;  // queued while not connected (including to resend)
    bool resuming = false;
    // Became ready since connectToServer: only such a session reconnects by itself, a login
    // that never got through is over at its first failure.
    bool wasReady = false;
    // A stream error is being sent: whatever the socket still delivers is not read.
    bool closing = false;

    QHash<QString, PendingIq> pending;

    QTimer connectTimer;
    QTimer pingTimer;
    QTimer pingTimeout;
    QTimer ackTimer;
    ImClock::TimerId reconnectTimer = 0;
    // The wait for the next attempt to be scheduled, already doubled for it when a timer is armed.
    int reconnectDelay = 0;
    // When the current session became ready (-1: none is): only one that stays up long enough
    // starts the reconnect delay from its base again.
    qint64 readySinceMs = -1;

    // The new state is stored before the signal, so a listener that asks for it sees the new
    // value. Setting the same state again emits nothing.
    void setState(State s)
    {
        if (state == s)
            return;
        state = s;
        emit q->stateChanged(s);
    }

    void start();
    void connectNextTarget();
    void openStream();
    void onReadyRead();
    // Hands out what the reader has; false when the link went down meanwhile.
    bool readEvents(quint64 myEpoch);
    void noteAlive();
    void handleElement(XmlElement e);
    void handleFeatures(const XmlElement &f);
    void startAuth();
    void handleSasl(const XmlElement &e);
    void sendRegistration();
    void bindResource();
    void afterBind();
    void becomeReady(bool resumed);
    void handleStanza(const XmlElement &stanza);
    void handleAck(quint32 h);
    void writeRaw(const QByteArray &data);
    void writeElement(const XmlElement &e) { writeRaw(e.toUtf8(XmppNs::client)); }
    void transmit(const Outbound &o);
    void requestAck();
    void streamError(QString condition, int code, QString reason);
    // Tears the link down. keepSession: the stream-managed session stays resumable.
    void teardown(int code, QString reason, bool keepSession, bool reconnect);
    void failPending(const QSet<QString> &except = {});
    void sendPing();
    bool replyFromMatches(const PendingIq &p, const QString &from) const;
    void scheduleReconnect();
    void stopReconnect();
    void logFailure(int code, const QString &reason) const;
};

XmppStream::XmppStream(QObject *parent, ImClock *clock)
    : QObject(parent)
    , d(std::make_unique<Private>(this, clock ? *clock : ImClock::system()))
{
    // Six random bytes give a prefix of 12 hex digits, so ids look like 1f0a9c33b7d2-1, -2 and so
    // on. The counter keeps them apart within this stream, the prefix keeps them apart from those
    // of other streams and earlier runs.
    QByteArray random(6, Qt::Uninitialized);
    for (char &c : random)
        c = char(QRandomGenerator::global()->generate());
    d->idPrefix = QString::fromLatin1(random.toHex());
    for (QTimer *t : {&d->connectTimer, &d->pingTimer, &d->pingTimeout, &d->ackTimer})
        t->setSingleShot(true);
    // A login that takes too long keeps a resumable session and may reconnect, though teardown
    // allows that only if a session was ready since connectToServer.
    connect(&d->connectTimer, &QTimer::timeout, this, [this] {
        d->teardown(Timeout, QStringLiteral("connect timed out"), true, true);
    });
    connect(&d->pingTimer, &QTimer::timeout, this, [this] { d->sendPing(); });
    connect(&d->pingTimeout, &QTimer::timeout, this, [this] {
        d->teardown(Timeout, QStringLiteral("no answer to keepalive"), true, true);
    });
    connect(&d->ackTimer, &QTimer::timeout, this, [this] { d->requestAck(); });
}

XmppStream::~XmppStream()
{
    d->stopReconnect();
    if (d->socket) {
        // Disconnected first, because abort emits signals and their handlers would run on an
        // object that is being destroyed.
        d->socket->disconnect(this);
        d->socket->abort();
        delete d->socket;
    }
}

void XmppStream::connectToServer(const XmppStreamConfig &config)
{
    // The resource counts too: a resumable session belongs to one full address, so a change of
    // resource starts from nothing just as a change of account does.
    const bool sameAccount = config.bareJid() == d->config.bareJid() && config.resource == d->config.resource;
    if (!sameAccount) {
        // Cleared before the teardown below, which would otherwise carry the old account's session
        // and stanzas over into the new login.
        d->smId.clear();
        d->unacked.clear();
        d->waiting.clear();
    }
    // Runs while the old config is still in place, since teardown reads its delays and domain.
    // Reconnecting is off because start follows at once; a reconnect timer pending in the
    // Disconnected state is stopped by start.
    if (d->state != State::Disconnected)
        d->teardown(NoError, QStringLiteral("reconnecting"), sameAccount, false);
    d->config = config;
    d->reconnectDelay = config.reconnectDelayMs;
    d->wasReady = false;
    d->start();
}

// Ends the session for good: nothing stays resumable, and stanzas still queued or unacked are
// reported as failed by teardown. With waitMs above 0 the call blocks for up to that long while
// the closing data goes out, which suits a program about to exit.
void XmppStream::disconnectFromServer(int waitMs)
{
    d->stopReconnect();
    d->wasReady = false;
    if (d->socket && d->socket->state() == QAbstractSocket::ConnectedState && !d->closing) {
        // A last ack tells the server which stanzas arrived, so that it need not treat them as
        // undelivered when the session ends.
        if (d->smEnabled && d->phase == Phase::Ready) {
            XmlElement a(QStringLiteral("a"), XmppNs::sm);
            a.setAttribute(QStringLiteral("h"), QString::number(d->inCount));
            d->writeElement(a);
        }
        d->writeRaw("</stream:stream>");
        // Closed gracefully (TLS close_notify, then FIN once everything is out), apart from
        // the stream, which goes on with a new socket at the next login.
        QSslSocket *s = std::exchange(d->socket, nullptr);
        s->disconnect(this);
        s->disconnectFromHost();
        if (waitMs > 0 && s->state() != QAbstractSocket::UnconnectedState)
            s->waitForDisconnected(waitMs);
        if (s->state() == QAbstractSocket::UnconnectedState) {
            s->deleteLater();
        } else {
            connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            // A peer that never finishes closing must not keep the socket alive, so it is cut off
            // after five seconds. With the socket as context, the timer is dropped if the socket
            // is deleted earlier.
            QTimer::singleShot(5000, s, [s] {
                s->abort();
                s->deleteLater();
            });
        }
    }
    d->teardown(NoError, QStringLiteral("closed"), false, false);
}

// Drops the link without a closing tag. A stream closed properly would end the session on the
// server, while one that just breaks can be resumed by the reconnect that follows.
void XmppStream::abortConnection()
{
    if (d->state == State::Disconnected)
        return;
    d->teardown(ConnectionFailed, QStringLiteral("link dropped"), true, true);
}

XmppStream::State XmppStream::state() const
{
    return d->state;
}

bool XmppStream::isConnected() const
{
    return d->state == State::Connected;
}

const XmppStreamConfig &XmppStream::config() const
{
    return d->config;
}

QString XmppStream::boundJid() const
{
    // The address is stored during binding, before the session is usable, so it is held back until
    // the state is Connected.
    return d->state == State::Connected ? d->boundJid : QString();
}

QString XmppStream::bareJid() const
{
    return bareJidOf(boundJid());
}

XmlElement XmppStream::streamFeatures() const
{
    return d->features;
}

bool XmppStream::isStreamManagementEnabled() const
{
    return d->smEnabled;
}

QString XmppStream::newId()
{
    return d->idPrefix + QLatin1Char('-') + QString::number(++d->idCounter);
}

// Gives the stanza an id if it has none and returns the id, under which stanzaAcked or
// stanzaFailed may report it later. Outside Phase::Ready the stanza joins the waiting queue and
// goes out, in order, from becomeReady.
QString XmppStream::send(XmlElement stanza)
{
    if (stanza.namespaceUri().isEmpty())
        stanza.setNamespaceUri(XmppNs::client);
    QString id = stanza.attribute(QStringLiteral("id"));
    if (id.isEmpty()) {
        id = newId();
        stanza.setAttribute(QStringLiteral("id"), id);
    }
    Outbound o{id, stanza};
    if (d->phase == Phase::Ready)
        d->transmit(o);
    else
        d->waiting.append(o);
    return id;
}

// Sends a request and calls the handler once, with the answer or with a locally made error. The
// reply, the timeout and failPending each take the entry out of the hash before calling the
// handler, so a second one finds nothing.
QString XmppStream::sendIq(XmlElement iq, ReplyHandler reply, int timeoutMs)
{
    if (iq.namespaceUri().isEmpty())
        iq.setNamespaceUri(XmppNs::client);
    QString id = iq.attribute(QStringLiteral("id"));
    if (id.isEmpty()) {
        id = newId();
        iq.setAttribute(QStringLiteral("id"), id);
    }
    PendingIq p;
    p.handler = std::move(reply);
    p.to = iq.attribute(QStringLiteral("to"));
    p.timer = new QTimer(this);
    p.timer->setSingleShot(true);
    const QString to = p.to;
    connect(p.timer, &QTimer::timeout, this, [this, id, to] {
        auto it = d->pending.find(id);
        if (it == d->pending.end())
            return;
        // Copied and erased before the handler runs, because the handler may send another IQ and
        // change the hash under the iterator.
        PendingIq done = it.value();
        d->pending.erase(it);
        done.timer->deleteLater();
        if (done.handler)
            done.handler(errorIq(id, to, QStringLiteral("remote-server-timeout")));
    });
    // The time runs from this call, including any wait in the queue, so a request made while
    // offline can time out before it is ever written. A negative timeout means the configured
    // default.
    p.timer->start(timeoutMs >= 0 ? timeoutMs : d->config.iqTimeoutMs);
    // Registered before sending, so that the entry is in place whatever send leads to.
    d->pending.insert(id, p);
    send(iq);
    return id;
}

// Returns an empty string for a stanza that is no error, so the result also serves as a test. An
// error without a recognised condition gives undefined-condition, never an empty string.
QString XmppStream::errorCondition(const XmlElement &stanza)
{
    if (stanza.attribute(QStringLiteral("type")) != QLatin1String("error"))
        return {};
    const XmlElement error = stanza.firstChild(QStringLiteral("error"));
    for (const XmlElement &c : error.children())
        if (c.namespaceUri() == XmppNs::stanzaErrors && c.name() != QLatin1String("text"))
            return c.name();
    return QStringLiteral("undefined-condition");
}

// Answers any kind of stanza: errorIq makes the frame, the name is then taken from the request,
// and the request's sender becomes the addressee.
XmlElement XmppStream::makeErrorReply(const XmlElement &request, const QString &condition, const QString &type)
{
    XmlElement reply = errorIq(request.attribute(QStringLiteral("id")), {}, condition);
    reply.setName(request.name());
    if (request.hasAttribute(QStringLiteral("from")))
        reply.setAttribute(QStringLiteral("to"), request.attribute(QStringLiteral("from")));
    // The error type is set on an element taken out of the reply, so the old child has to be
    // removed and this one added in its place.
    XmlElement error = reply.firstChild(QStringLiteral("error"));
    error.setAttribute(QStringLiteral("type"), type);
    reply.removeChildren(QStringLiteral("error"));
    reply.addChild(error);
    return reply;
}

QString XmppStream::bareJidOf(const QString &jid)
{
    const qsizetype slash = jid.indexOf(QLatin1Char('/'));
    return slash < 0 ? jid : jid.left(slash);
}

// --- connection -------------------------------------------------------------------------------

void XmppStream::Private::start()
{
    stopReconnect();
    setState(State::Connecting);
    // One timer covers the whole login, from the DNS lookup to becomeReady, and not each server
    // tried: several slow targets share the same allowance.
    connectTimer.start(config.connectTimeoutMs);
    targets.clear();
    lastConnectError.clear();
    // A configured host skips DNS entirely; port 0 stands for the standard client port 5222.
    if (!config.host.isEmpty()) {
        targets.append({config.host, config.port ? config.port : quint16(5222)});
        connectNextTarget();
        return;
    }
    phase = Phase::Resolving;
    dns = new QDnsLookup(QDnsLookup::SRV, QStringLiteral("_xmpp-client._tcp.") + config.domain, q);
    if (!config.nameserver.isNull())
        dns->setNameserver(config.nameserver);
    const quint64 myEpoch = epoch;
    QObject::connect(dns, &QDnsLookup::finished, q, [this, myEpoch] {
        QDnsLookup *lookup = dns;
        dns = nullptr;
        lookup->deleteLater();
        // The link this lookup was started for may be gone by now; its result must not start a
        // connection for a newer one.
        if (myEpoch != epoch)
            return;
        // Qt orders the records by priority, then by weight.
        const QList<QDnsServiceRecord> records =
            lookup->error() == QDnsLookup::NoError ? lookup->serviceRecords() : QList<QDnsServiceRecord>();
        for (const QDnsServiceRecord &r : records) {
            if (r.target() == QLatin1String(".") || r.target().isEmpty())
                continue;
            // A configured port wins over the record's: with 443 set, a record for port 5222 is
            // still tried on 443.
            targets.append({r.target(), config.port ? config.port : r.port()});
        }
        if (targets.isEmpty() && !records.isEmpty()) {
            // Only "." targets: the domain says it offers no client service.
            teardown(HostNotFound, QStringLiteral("the domain offers no XMPP service"), true, false);
            return;
        }
        // No usable answer, whether from an error or from an empty result, falls back to the
        // domain itself.
        if (targets.isEmpty())
            targets.append({config.domain, config.port ? config.port : quint16(5222)});
        connectNextTarget();
    });
    dns->lookup();
}

// Tries the next server in the list. It is called again by the error handler each time a TCP
// connection fails, until one connects or the list is empty. Once TCP is up, a later failure ends
// the attempt instead of moving on to the next server.
void XmppStream::Private::connectNextTarget()
{
    if (targets.isEmpty()) {
        teardown(lastConnectError.isEmpty() ? HostNotFound : ConnectionFailed,
                 lastConnectError.isEmpty() ? QStringLiteral("no server") : lastConnectError, true, true);
        return;
    }
    const Target target = targets.takeFirst();
    server = target.host + QLatin1Char(':') + QString::number(target.port);
    phase = Phase::TcpConnecting;
    // Everything learned from the previous server is forgotten: another host may offer other
    // features and needs its own TLS and login.
    tls = false;
    authenticated = false;
    registerTried = false;
    features = {};
    reader = std::make_unique<XmppStanzaReader>(config.maxStanzaBytes);

    socket = new QSslSocket(q);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = ssl.caCertificates();
    cas += config.extraCaCertificates;
    ssl.setCaCertificates(cas);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    socket->setSslConfiguration(ssl);
    // The certificate must be for the XMPP domain, not for the host the SRV record named. A record
    // pointing example.org to xmpp1.example.net still needs a certificate for example.org, because
    // the DNS answer alone proves nothing about who runs the host.
    socket->setPeerVerifyName(config.domain);

    QSslSocket *s = socket;
    QObject::connect(s, &QSslSocket::connected, q, [this] {
        qCInfo(lcXmpp) << "tcp connected";
        openStream();
    });
    QObject::connect(s, &QSslSocket::encrypted, q, [this] {
        qCInfo(lcXmpp) << "tls established";
        tls = true;
        openStream();
    });
    QObject::connect(s, &QSslSocket::readyRead, q, [this] { onReadyRead(); });
    QObject::connect(s, &QAbstractSocket::errorOccurred, q, [this, s](QAbstractSocket::SocketError error) {
        // A socket that has already been replaced or torn down has no say over the present link.
        if (s != socket)
            return;
        // Only in this phase is another server tried. The failed socket is deleted later, since
        // this code runs inside one of its own signals.
        if (phase == Phase::TcpConnecting) {
            lastConnectError = s->errorString();
            s->disconnect(q);
            s->deleteLater();
            socket = nullptr;
            connectNextTarget();
            return;
        }
        if (error == QAbstractSocket::SslHandshakeFailedError || phase == Phase::TlsHandshake) {
            QStringList problems;
            for (const QSslError &e : s->sslHandshakeErrors())
                problems << e.errorString();
            if (problems.isEmpty())
                problems << s->errorString();
            // TLS trouble does not lead to a reconnect, but a resumable session is kept for the
            // next connectToServer.
            teardown(TlsFailed, problems.join(QStringLiteral("; ")), true, false);
            return;
        }
        teardown(ConnectionFailed, s->errorString(), true, true);
    });
    s->connectToHost(target.host, target.port);
}

// Sends a new stream header. This happens up to three times on one socket: after TCP connects,
// after TLS is up and after SASL succeeds. XMPP starts a new XML document each time, so the reader
// must start over too, or it would meet a second root element.
void XmppStream::Private::openStream()
{
    reader->reset();
    phase = Phase::WaitHeader;
    const QString header =
        QStringLiteral("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                       "xmlns:stream='http://etherx.jabber.org/streams' to='%1' version='1.0' xml:lang='en'>")
            .arg(XmlElement::escaped(config.domain));
    writeRaw(header.toUtf8());
}

// Without a socket the data is dropped silently, so callers may write without checking that the
// link still exists.
void XmppStream::Private::writeRaw(const QByteArray &data)
{
    if (socket)
        socket->write(data);
}

// Starts the ping interval again on each element received, so pings go out only after a quiet
// spell on a ready session.
void XmppStream::Private::noteAlive()
{
    // Only whole elements prove the link: bytes that never make one do not keep it up.
    if (phase == Phase::Ready && config.pingIntervalMs > 0)
        pingTimer.start(config.pingIntervalMs);
    pingTimeout.stop();
}

void XmppStream::Private::onReadyRead()
{
    // In pieces the reader takes whole, each read out before the next: what is held stays
    // within the reader's caps however much the server sends.
    const qint64 piece = std::clamp<qint64>(config.maxStanzaBytes, 1, 64 * 1024);
    const quint64 myEpoch = epoch;
    while (myEpoch == epoch && socket && reader && !closing && socket->bytesAvailable() > 0) {
        reader->feed(socket->read(piece));
        if (!readEvents(myEpoch))
            return;
    }
}

// Returns true only when the reader needs more data. Handling an element can tear the link down
// and even start another one with a new reader, so testing the reader alone is not enough; the
// epoch shows that it is no longer the same link.
bool XmppStream::Private::readEvents(quint64 myEpoch)
{
    while (myEpoch == epoch && reader) {
        const XmppStanzaReader::Event event = reader->next();
        if (myEpoch != epoch)
            return false;
        switch (event) {
        case XmppStanzaReader::Event::None:
            return true;
        case XmppStanzaReader::Event::StreamOpened:
            // In any other phase the event changes nothing.
            if (phase == Phase::WaitHeader)
                phase = Phase::WaitFeatures;
            continue;
        case XmppStanzaReader::Event::StreamClosed:
            writeRaw("</stream:stream>");
            // The session stays resumable, as the server may close a stream, for a restart for
            // instance, and still know the session afterwards.
            teardown(ConnectionFailed, QStringLiteral("stream closed by server"), true, true);
            return false;
        case XmppStanzaReader::Event::Error: {
            const QString condition = reader->errorCondition();
            // The reader reports an exceeded size limit as policy-violation; it gets its own code,
            // so that listeners can tell it from malformed XML.
            const int code = condition == QLatin1String("policy-violation") ? StanzaTooLarge : ProtocolError;
            qCWarning(lcXmpp).noquote() << "refusing server data:" << condition << "-" << reader->errorString();
            streamError(condition, code, reader->errorString());
            return false;
        }
        case XmppStanzaReader::Event::Element:
            noteAlive();
            handleElement(reader->takeElement());
            continue;
        }
    }
    return false;
}

// Reports a violation by the server and ends the link. The strings are taken by value because
// teardown destroys the reader they may have come from.
void XmppStream::Private::streamError(QString condition, int code, QString reason)
{
    // Once per stream: flushing a TLS socket can hand out more data, and that must not come
    // back here.
    if (closing || !socket)
        return;
    closing = true;
    socket->disconnect(q);
    XmlElement error(QStringLiteral("error"), XmppNs::streams);
    error.addChild(XmlElement(condition, XmppNs::streamErrors));
    // Written with the stream prefix the header declared.
    QString xml = error.toXml(XmppNs::client);
    // The replacement relies on the exact text toXml writes for the start tag: double quotes and
    // no further attribute. The result has the form stream:error around a condition element that
    // carries its own namespace.
    xml.replace(QStringLiteral("<error xmlns=\"%1\">").arg(XmppNs::streams), QStringLiteral("<stream:error>"));
    xml.replace(QStringLiteral("</error>"), QStringLiteral("</stream:error>"));
    writeRaw(xml.toUtf8() + "</stream:stream>");
    // teardown aborts the socket and with it whatever is unsent, so the error has to be pushed out
    // first.
    socket->flush();
    // The session cannot go on: what broke it would come back on resumption.
    teardown(code, reason, false, true);
}

// Sends each element to the code for the current phase. Stream errors come first because they can
// arrive in any phase. Until login is done an unexpected element ends the link; afterwards unknown
// ones are ignored.
void XmppStream::Private::handleElement(XmlElement e)
{
    if (e.is(QStringLiteral("error"), XmppNs::streams)) {
        QString condition = QStringLiteral("undefined-condition");
        for (const XmlElement &c : e.children())
            if (c.namespaceUri() == XmppNs::streamErrors && c.name() != QLatin1String("text"))
                condition = c.name();
        qCWarning(lcXmpp) << "stream error from server:" << condition;
        // The side that hears the error closes its stream too, once. The server may have
        // closed the connection already: flushing must not report that as a lost link.
        if (!closing && socket) {
            closing = true;
            socket->disconnect(q);
            writeRaw("</stream:stream>");
            socket->flush();
        }
        // No reconnect after a conflict: two clients on the same resource would otherwise keep
        // throwing each other out. The conflict signal comes after teardown, so a listener finds
        // the stream already down and can start a new login.
        if (condition == QLatin1String("conflict")) {
            teardown(Conflict, QStringLiteral("logged in elsewhere"), false, false);
            emit q->conflict();
        } else {
            teardown(StreamError, condition, false, true);
        }
        return;
    }
    switch (phase) {
    case Phase::WaitFeatures:
        if (e.is(QStringLiteral("features"), XmppNs::streams))
            handleFeatures(e);
        else
            streamError(QStringLiteral("unsupported-stanza-type"), ProtocolError, QStringLiteral("expected features"));
        return;
    case Phase::WaitTlsProceed:
        if (e.is(QStringLiteral("proceed"), XmppNs::tls)) {
            phase = Phase::TlsHandshake;
            // The clear-text stream ends with proceed. The encrypted one begins with a header of
            // its own, which openStream sends once the socket reports encrypted.
            reader->reset();
            socket->startClientEncryption();
        } else {
            teardown(TlsFailed, QStringLiteral("server refused STARTTLS"), true, false);
        }
        return;
    case Phase::WaitSasl:
        handleSasl(e);
        return;
    default:
        break;
    }
    if (e.namespaceUri() == XmppNs::sm) {
        // The server asks how many stanzas have been handled. The answer is written directly and,
        // like all stream management elements, counts on neither side.
        if (e.name() == QLatin1String("r")) {
            XmlElement a(QStringLiteral("a"), XmppNs::sm);
            a.setAttribute(QStringLiteral("h"), QString::number(inCount));
            writeElement(a);
        } else if (e.name() == QLatin1String("a")) {
            handleAck(e.attribute(QStringLiteral("h")).toUInt());
        } else if (e.name() == QLatin1String("enabled") && phase == Phase::WaitEnabled) {
            // Both counts start from zero at this point, so stanzas that came between bind and
            // enabled are handled but do not count.
            smEnabled = true;
            inCount = 0;
            outAcked = 0;
            // XML booleans may be written as true or 1. Without resumption smId stays empty: acks
            // still work, but a lost link cannot be picked up again.
            if (e.attribute(QStringLiteral("resume")) == QLatin1String("true")
                || e.attribute(QStringLiteral("resume")) == QLatin1String("1"))
                smId = e.attribute(QStringLiteral("id"));
            becomeReady(false);
        } else if (e.name() == QLatin1String("resumed") && phase == Phase::WaitResumed) {
            smEnabled = true;
            // Drops what the server did receive before the link broke. With stanzas 8, 9 and 10
            // unacked after an outAcked of 7, an h of 9 acks 8 and 9, and only 10 is sent again.
            handleAck(e.attribute(QStringLiteral("h")).toUInt());
            // What the server never got goes again, ahead of what was queued meanwhile.
            QList<Outbound> again(unacked.begin(), unacked.end());
            unacked.clear();
            waiting = again + waiting;
            becomeReady(true);
        } else if (e.name() == QLatin1String("failed")) {
            if (phase == Phase::WaitResumed) {
                qCInfo(lcXmpp) << "resumption refused; new session";
                smId.clear();
                // IQs that are sent again keep their handlers, since the new session can still
                // answer them.
                QSet<QString> again;
                QList<Outbound> resend;
                for (const Outbound &o : unacked) {
                    again.insert(o.id);
                    resend.append(o);
                }
                unacked.clear();
                waiting = resend + waiting;
                failPending(again);
                bindResource();
            } else if (phase == Phase::WaitEnabled) {
                // The server declined stream management; the session goes on without acks.
                becomeReady(false);
            }
        }
        return;
    }
    // Answers are told apart by phase and not by id, as just one request is under way at a time.
    // Other stanzas arriving now are ignored.
    if (phase == Phase::WaitRegister || phase == Phase::WaitBind || phase == Phase::WaitSession) {
        if (!e.is(QStringLiteral("iq"), XmppNs::client))
            return;
        const QString type = e.attribute(QStringLiteral("type"));
        if (phase == Phase::WaitRegister) {
            if (type == QLatin1String("result")) {
                startAuth();
            } else {
                const QString condition = errorCondition(e);
                // Registration is tried only after the login was refused. A conflict then means
                // that the account exists and the password is wrong, so it is reported as a failed
                // login.
                teardown(condition == QLatin1String("conflict") ? AuthenticationFailed : RegistrationFailed,
                         QStringLiteral("registration refused: ") + condition, false, false);
                if (condition == QLatin1String("conflict"))
                    emit q->authenticationFailed();
            }
        } else if (phase == Phase::WaitBind) {
            if (type != QLatin1String("result")) {
                const QString condition = errorCondition(e);
                if (condition == QLatin1String("conflict")) {
                    teardown(Conflict, QStringLiteral("resource in use"), false, false);
                    emit q->conflict();
                } else {
                    teardown(StreamError, QStringLiteral("bind refused: ") + condition, false, true);
                }
                return;
            }
            // The server may assign another resource than the one asked for, so its answer is used
            // when it names an address.
            boundJid = e.firstChild(QStringLiteral("bind"), XmppNs::bind).childText(QStringLiteral("jid"));
            if (boundJid.isEmpty())
                boundJid = config.bareJid() + QLatin1Char('/') + config.resource;
            const XmlElement session = features.firstChild(QStringLiteral("session"), XmppNs::session);
            // The separate session request comes from the older XMPP standard. It is sent only if
            // the server offers it and does not mark it optional.
            if (!session.isNull() && !session.hasChild(QStringLiteral("optional"))) {
                phase = Phase::WaitSession;
                XmlElement iq(QStringLiteral("iq"), XmppNs::client);
                iq.setAttribute(QStringLiteral("type"), QStringLiteral("set"))
                    .setAttribute(QStringLiteral("id"), QStringLiteral("session"));
                iq.addChild(XmlElement(QStringLiteral("session"), XmppNs::session));
                writeElement(iq);
                return;
            }
            afterBind();
        } else {
            // The type is not looked at here: a refused session request does not stop the login
            // either.
            afterBind();
        }
        return;
    }
    if (phase == Phase::Ready || phase == Phase::WaitResumed || phase == Phase::WaitEnabled) {
        if (isStanza(e))
            handleStanza(e);
    }
}

// Picks the next login step from the server's offer. On a TLS link it runs three times: STARTTLS
// on the clear stream, SASL on the encrypted one, then resuming or binding after login.
void XmppStream::Private::handleFeatures(const XmlElement &f)
{
    features = f;
    // Both conditions are needed, and the host is the configured one, not one found by DNS. Even
    // then STARTTLS is used if the server offers it.
    const bool plaintextAllowed = config.allowPlaintext && XmppStreamConfig::isLoopbackHost(config.host);
    if (!tls) {
        if (f.hasChild(QStringLiteral("starttls"), XmppNs::tls)) {
            phase = Phase::WaitTlsProceed;
            writeElement(XmlElement(QStringLiteral("starttls"), XmppNs::tls));
            return;
        }
        if (!plaintextAllowed) {
            teardown(TlsRequired, QStringLiteral("server offers no TLS"), true, false);
            return;
        }
    }
    if (!authenticated) {
        startAuth();
        return;
    }
    // Resumption takes the place of binding, so it must be tried after login and before
    // bindResource. The h sent along tells the server which of its own stanzas to send again.
    if (!smId.isEmpty() && config.streamManagement && f.hasChild(QStringLiteral("sm"), XmppNs::sm)) {
        phase = Phase::WaitResumed;
        XmlElement resume(QStringLiteral("resume"), XmppNs::sm);
        resume.setAttribute(QStringLiteral("h"), QString::number(inCount)).setAttribute(QStringLiteral("previd"), smId);
        writeElement(resume);
        return;
    }
    if (!smId.isEmpty()) {
        // Not resumable here: start over, sending again what was never acked.
        smId.clear();
        QSet<QString> again;
        for (const Outbound &o : unacked)
            again.insert(o.id);
        // Older stanzas go in front of those queued since, which keeps the order in which they
        // were sent.
        waiting = QList<Outbound>(unacked.begin(), unacked.end()) + waiting;
        unacked.clear();
        failPending(again);
    }
    bindResource();
}

// Picks the strongest mechanism offered: SCRAM-SHA-256, then SCRAM-SHA-1, then PLAIN. It also runs
// a second time on the same stream after a registration, hence the reset of everything from the
// first attempt.
void XmppStream::Private::startAuth()
{
    QStringList offered;
    for (const XmlElement &m : features.firstChild(QStringLiteral("mechanisms"), XmppNs::sasl).children())
        offered << m.text().trimmed();
    scram.reset();
    scramFinalSent = false;
    usingPlain = false;
    XmlElement auth(QStringLiteral("auth"), XmppNs::sasl);
    if (offered.contains(QLatin1String("SCRAM-SHA-256"))) {
        scram.emplace(QCryptographicHash::Sha256, config.username, config.password);
    } else if (offered.contains(QLatin1String("SCRAM-SHA-1"))) {
        // PLAIN sends the password itself, so it needs TLS even where the configuration allows a
        // clear-text loopback link. SCRAM sends only proofs computed from it.
        scram.emplace(QCryptographicHash::Sha1, config.username, config.password);
    } else if (offered.contains(QLatin1String("PLAIN")) && tls) {
        usingPlain = true;
    } else {
        teardown(NoMechanism, QStringLiteral("no usable SASL mechanism"), false, false);
        return;
    }
    phase = Phase::WaitSasl;
    if (scram) {
        auth.setAttribute(QStringLiteral("mechanism"), ScramClient::mechanismName(
                                                           offered.contains(QLatin1String("SCRAM-SHA-256"))
                                                               ? QCryptographicHash::Sha256
                                                               : QCryptographicHash::Sha1));
        auth.setText(QString::fromLatin1(scram->first().toBase64()));
    } else {
        auth.setAttribute(QStringLiteral("mechanism"), QStringLiteral("PLAIN"));
        // The PLAIN format is an authorisation identity, left empty here, then NUL, username, NUL,
        // password. The first NUL needs the explicit length of 1, as a string literal would end at
        // it.
        const QByteArray plain = QByteArray(1, '\0') + config.username.toUtf8() + '\0' + config.password.toUtf8();
        auth.setText(QString::fromLatin1(plain.toBase64()));
    }
    qCInfo(lcXmpp) << "authenticating with" << auth.attribute(QStringLiteral("mechanism"));
    writeElement(auth);
}

// Drives the SASL exchange. With SCRAM the server must prove itself too: its signature comes
// either in a second challenge or with success, and a wrong one ends the login even if the server
// says it succeeded.
void XmppStream::Private::handleSasl(const XmlElement &e)
{
    if (e.namespaceUri() != XmppNs::sasl) {
        streamError(QStringLiteral("unsupported-stanza-type"), ProtocolError, QStringLiteral("expected SASL"));
        return;
    }
    const QByteArray data = QByteArray::fromBase64(e.text().trimmed().toLatin1());
    if (e.name() == QLatin1String("challenge")) {
        if (!scram) {
            streamError(QStringLiteral("undefined-condition"), ProtocolError, QStringLiteral("unexpected challenge"));
            return;
        }
        if (!scramFinalSent) {
            const QByteArray final = scram->final(data);
            // An empty result means that ScramClient refused the server's message; the abort
            // element tells the server before the link goes down.
            if (final.isEmpty()) {
                XmlElement abort(QStringLiteral("abort"), XmppNs::sasl);
                writeElement(abort);
                teardown(AuthenticationFailed, QStringLiteral("server's SCRAM message refused"), false, false);
                emit q->authenticationFailed();
                return;
            }
            scramFinalSent = true;
            writeElement(XmlElement(QStringLiteral("response"), XmppNs::sasl)
                             .withText(QString::fromLatin1(final.toBase64())));
        } else {
            // Server's final message as a challenge: checked now, success follows.
            if (!scram->verify(data)) {
                teardown(AuthenticationFailed, QStringLiteral("server signature wrong"), false, false);
                emit q->authenticationFailed();
                return;
            }
            // Marks the signature as checked. The success that follows then skips the check, for
            // which it carries no data.
            scram.reset();
            writeElement(XmlElement(QStringLiteral("response"), XmppNs::sasl));
        }
        return;
    }
    if (e.name() == QLatin1String("success")) {
        if (scram && !scram->verify(data)) {
            teardown(AuthenticationFailed, QStringLiteral("server signature wrong"), false, false);
            emit q->authenticationFailed();
            return;
        }
        scram.reset();
        qCInfo(lcXmpp) << "authenticated";
        // Set before the new stream opens, so that its features lead to resuming or binding and
        // not to another login.
        authenticated = true;
        openStream();
        return;
    }
    if (e.name() == QLatin1String("failure")) {
        scram.reset();
        // Registration is tried only for not-authorized, which may mean that the account does not
        // exist yet. Other failures would not be cured by it.
        if (config.registerAccount && !registerTried && e.hasChild(QStringLiteral("not-authorized"))) {
            registerTried = true;
            sendRegistration();
            return;
        }
        teardown(AuthenticationFailed, QStringLiteral("authentication failed"), false, false);
        emit q->authenticationFailed();
        return;
    }
    streamError(QStringLiteral("unsupported-stanza-type"), ProtocolError, QStringLiteral("unexpected SASL element"));
}

// Asks the server to create the account with the configured name and password. Like the bind and
// session requests it is written directly, because send would hold it in the queue until the
// session is ready. A result leads back to startAuth on the same stream.
void XmppStream::Private::sendRegistration()
{
    qCInfo(lcXmpp) << "registering the account in-band";
    phase = Phase::WaitRegister;
    XmlElement iq(QStringLiteral("iq"), XmppNs::client);
    iq.setAttribute(QStringLiteral("type"), QStringLiteral("set")).setAttribute(QStringLiteral("id"), QStringLiteral("reg1"));
    XmlElement query(QStringLiteral("query"), XmppNs::registerQuery);
    query.addChild(XmlElement(QStringLiteral("username")).withText(config.username));
    query.addChild(XmlElement(QStringLiteral("password")).withText(config.password));
    iq.addChild(query);
    writeElement(iq);
}

void XmppStream::Private::bindResource()
{
    phase = Phase::WaitBind;
    XmlElement iq(QStringLiteral("iq"), XmppNs::client);
    iq.setAttribute(QStringLiteral("type"), QStringLiteral("set")).setAttribute(QStringLiteral("id"), QStringLiteral("bind"));
    XmlElement bind(QStringLiteral("bind"), XmppNs::bind);
    // Without a configured resource the element is left out and the server picks one.
    if (!config.resource.isEmpty())
        bind.addChild(XmlElement(QStringLiteral("resource")).withText(config.resource));
    iq.addChild(bind);
    writeElement(iq);
}

// A newly bound session shares no counts with an earlier one, so they are cleared even if stream
// management is not used.
void XmppStream::Private::afterBind()
{
    smEnabled = false;
    inCount = 0;
    outAcked = 0;
    if (config.streamManagement && features.hasChild(QStringLiteral("sm"), XmppNs::sm)) {
        phase = Phase::WaitEnabled;
        XmlElement enable(QStringLiteral("enable"), XmppNs::sm);
        enable.setAttribute(QStringLiteral("resume"), QStringLiteral("true"));
        // The server may grant less than the time asked for; without max it decides alone.
        if (config.resumeSeconds > 0)
            enable.setAttribute(QStringLiteral("max"), QString::number(config.resumeSeconds));
        writeElement(enable);
        return;
    }
    becomeReady(false);
}

// The one place that enters Phase::Ready, reached with smEnabled already settled so that transmit
// knows whether to keep the stanzas it writes.
void XmppStream::Private::becomeReady(bool resumed)
{
    phase = Phase::Ready;
    wasReady = true;
    connectTimer.stop();
    readySinceMs = clock.nowMs();
    qCInfo(lcXmpp) << (resumed ? "session resumed" : "session ready");
    if (config.pingIntervalMs > 0)
        pingTimer.start(config.pingIntervalMs);
    // The queue is emptied before the listeners hear of the connection, so what they send on
    // connected goes out after the older stanzas. The phase is already Ready, so new stanzas are
    // written at once and not queued again.
    const QList<Outbound> queued = std::exchange(waiting, {});
    for (const Outbound &o : queued)
        transmit(o);
    setState(State::Connected);
    emit q->connected(resumed);
}

// Writes a stanza and, with stream management, keeps it until acked. Without it, a written stanza
// is forgotten: neither its arrival nor its loss is reported.
void XmppStream::Private::transmit(const Outbound &o)
{
    writeElement(o.stanza);
    if (!smEnabled)
        return;
    unacked.push_back(o);
    // With ackRequestEvery at 5, the fifth unacked stanza asks for an ack at once; a value of 0
    // asks after each one. Below the limit the running timer is not restarted, so a steady trickle
    // of stanzas cannot put the request off.
    if (int(unacked.size()) >= qMax(1, config.ackRequestEvery))
        requestAck();
    else if (!ackTimer.isActive())
        ackTimer.start(config.ackRequestDelayMs);
}

void XmppStream::Private::requestAck()
{
    ackTimer.stop();
    if (smEnabled && phase == Phase::Ready && !unacked.empty())
        writeElement(XmlElement(QStringLiteral("r"), XmppNs::sm));
}

// Applies the server's total of handled stanzas, taking the newly covered ones off the front of
// unacked and reporting them.
void XmppStream::Private::handleAck(quint32 h)
{
    // Counts wrap at 2^32; the difference is what this ack newly covers.
    const quint32 newly = h - outAcked;
    if (newly > unacked.size()) {
        // Behind an earlier ack or ahead of what was sent: nothing can be trusted from it.
        qCWarning(lcXmpp) << "ignoring an ack that does not match what was sent";
        return;
    }
    outAcked += newly;
    // The ids are collected and the queue updated before any signal, since a listener may send
    // more stanzas or close the stream.
    QStringList ids;
    for (quint32 i = 0; i < newly; ++i) {
        ids << unacked.front().id;
        unacked.pop_front();
    }
    const quint64 myEpoch = epoch;
    for (const QString &id : ids) {
        emit q->stanzaAcked(id);
        if (myEpoch != epoch)
            return;
    }
}

bool XmppStream::Private::replyFromMatches(const PendingIq &p, const QString &from) const
{
    if (!p.to.isEmpty())
        return from == p.to || (bareJidOf(from) == p.to && !p.to.contains(QLatin1Char('/')));
    // A request without an addressee is handled by our own server, which may answer with no
    // sender, as the domain or as our own account.
    return from.isEmpty() || from == config.domain || bareJidOf(from) == bareJidOf(boundJid);
}

void XmppStream::Private::handleStanza(const XmlElement &stanza)
{
    // Counted first and for every stanza, even one dropped below. The server counts them all, and
    // a difference would make it resend or discard the wrong ones on resumption.
    ++inCount;
    if (stanza.name() == QLatin1String("iq")) {
        const QString type = stanza.attribute(QStringLiteral("type"));
        const QString id = stanza.attribute(QStringLiteral("id"));
        if (type == QLatin1String("result") || type == QLatin1String("error")) {
            auto it = pending.find(id);
            if (it != pending.end() && replyFromMatches(it.value(), stanza.attribute(QStringLiteral("from")))) {
                // Taken out of the hash before the handler runs, as the handler may send further
                // IQs.
                PendingIq done = it.value();
                pending.erase(it);
                done.timer->stop();
                done.timer->deleteLater();
                if (done.handler)
                    done.handler(stanza);
            }
            // A reply nobody waits for (late, or not from whom we asked) is dropped.
            return;
        }
        // Pings are answered here and not passed on. Other get and set requests reach the
        // listeners, who owe the sender an answer.
        if (type == QLatin1String("get") && stanza.hasChild(QStringLiteral("ping"), XmppNs::ping)) {
            XmlElement pong(QStringLiteral("iq"), XmppNs::client);
            pong.setAttribute(QStringLiteral("type"), QStringLiteral("result")).setAttribute(QStringLiteral("id"), id);
            if (stanza.hasAttribute(QStringLiteral("from")))
                pong.setAttribute(QStringLiteral("to"), stanza.attribute(QStringLiteral("from")));
            q->send(pong);
            return;
        }
    }
    emit q->stanzaReceived(stanza);
}

void XmppStream::Private::sendPing()
{
    if (phase != Phase::Ready)
        return;
    XmlElement iq(QStringLiteral("iq"), XmppNs::client);
    iq.setAttribute(QStringLiteral("type"), QStringLiteral("get")).setAttribute(QStringLiteral("to"), config.domain);
    iq.addChild(XmlElement(QStringLiteral("ping"), XmppNs::ping));
    // Any answer proves the link; silence drops it (pingTimeout, stopped by any incoming data).
    q->sendIq(iq, [](const XmlElement &) {}, config.pingTimeoutMs + 1000);
    // The IQ gets one second more than this timer, so silence is dealt with by dropping the link
    // first. With 10000 ms set, the link goes at 10 s, while the IQ would time out at 11 s.
    pingTimeout.start(config.pingTimeoutMs);
}

// Fails the outstanding requests, apart from those in except, with a service-unavailable error.
// They are first moved to a list, because a handler may call sendIq and so change the hash;
// requests added that way are left alone.
void XmppStream::Private::failPending(const QSet<QString> &except)
{
    QList<QPair<QString, PendingIq>> failed;
    for (auto it = pending.begin(); it != pending.end();) {
        if (except.contains(it.key())) {
            ++it;
            continue;
        }
        failed.append({it.key(), it.value()});
        it = pending.erase(it);
    }
    for (const auto &[id, p] : failed) {
        p.timer->stop();
        p.timer->deleteLater();
        if (p.handler)
            p.handler(errorIq(id, p.to, QStringLiteral("service-unavailable")));
    }
}

// Ends the link and settles what outlives it. A resumable session keeps its id, counts, unacked
// stanzas and pending requests. Otherwise, if a reconnect is due, unacked stanzas move to the
// queue for a new session; if not, everything is reported as failed. The reason is taken by value,
// since a listener may restart the stream and clear the string it came from.
void XmppStream::Private::teardown(int code, QString reason, bool keepSession, bool reconnect)
{
    // Raised before anything else, so that loops further up the call stack stop as soon as control
    // returns to them.
    ++epoch;
    // Closing while only a reconnect timer was pending emits no second disconnected, but stanzas
    // still queued are reported as failed all the same.
    const bool wasActive = state != State::Disconnected;
    reconnect = reconnect && wasReady;
    // A server that ends each session soon after the login (throttling, a policy) gets ever
    // fewer logins; after a session that lasted, a lost link comes back at once.
    if (readySinceMs >= 0 && clock.nowMs() - readySinceMs >= config.stableSessionMs)
        reconnectDelay = config.reconnectDelayMs;
    readySinceMs = -1;
    qCInfo(lcXmpp) << "link down:" << code << reason;
    if (wasActive)
        logFailure(code, reason);
    connectTimer.stop();
    pingTimer.stop();
    pingTimeout.stop();
    ackTimer.stop();
    if (dns) {
        // Disconnected before the abort, which would otherwise call the finished handler for a
        // lookup that is no longer wanted.
        dns->disconnect(q);
        dns->abort();
        dns->deleteLater();
        dns = nullptr;
    }
    if (socket) {
        // Disconnected first, so that abort cannot lead back here through errorOccurred. Deletion
        // is put off because teardown often runs inside a signal of this very socket.
        socket->disconnect(q);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    reader.reset();
    phase = Phase::Idle;
    closing = false;
    tls = false;
    authenticated = false;
    scram.reset();
    smEnabled = false;
    boundJid.clear();
    // The counts inCount and outAcked are left as they are, because resuming needs them; a new
    // session clears them in afterBind.
    const bool resumable = keepSession && !smId.isEmpty();
    if (!resumable) {
        smId.clear();
        if (code == NoError || !reconnect) {
            // Nothing will carry these any more.
            QStringList gone;
            for (const Outbound &o : unacked)
                gone << o.id;
            for (const Outbound &o : waiting)
                gone << o.id;
            unacked.clear();
            waiting.clear();
            failPending();
            // Signals come last, when all fields are settled, so a listener may call
            // connectToServer straight away. The failed ids are in a list of their own, which such
            // a call does not touch.
            setState(State::Disconnected);
            if (wasActive)
                emit q->disconnected(code, reason);
            for (const QString &id : gone)
                emit q->stanzaFailed(id);
            return;
        }
        // A new session will send them again.
        waiting = QList<Outbound>(unacked.begin(), unacked.end()) + waiting;
        unacked.clear();
        failPending();
    }
    // Armed before the listeners hear of it, so that one closing the stream stops it.
    if (reconnect && config.reconnectDelayMs > 0)
        scheduleReconnect();
    setState(State::Disconnected);
    if (wasActive)
        emit q->disconnected(code, reason);
}

// Arms one attempt and doubles the wait for the next. With a base of 1000 and a maximum of 60000
// the waits are 1, 2, 4, 8, 16 and 32 s, then 60 s each time. A maximum below the base counts as
// the base.
void XmppStream::Private::scheduleReconnect()
{
    stopReconnect();
    reconnectTimer = clock.startTimer(reconnectDelay, [this] {
        // Cleared first, since this timer has fired and start would otherwise cancel it through
        // stopReconnect.
        reconnectTimer = 0;
        start();
    });
    reconnectDelay = qMin(reconnectDelay * 2, qMax(config.reconnectMaxDelayMs, config.reconnectDelayMs));
}

// An id of 0 means that no timer is pending, so calling this at any time is harmless.
void XmppStream::Private::stopReconnect()
{
    if (reconnectTimer)
        clock.cancelTimer(std::exchange(reconnectTimer, 0));
}

// Sums up a failed link in one warning, as the info lines are hidden by default. Codes without a
// text here, such as a conflict or a normal close, add no line.
void XmppStream::Private::logFailure(int code, const QString &reason) const
{
    // At the default level, one line a deployment can tell apart: never credentials.
    const char *what = nullptr;
    switch (code) {
    case TlsFailed:
    case TlsRequired:
        what = "TLS with the chat server failed";
        break;
    case AuthenticationFailed:
    case NoMechanism:
    case RegistrationFailed:
        what = "the chat server refused the login";
        break;
    case HostNotFound:
    case ConnectionFailed:
    case Timeout:
        what = "no connection to the chat server";
        break;
    default:
        return;
    }
    // All four values go in with a single arg call, so a percent sign in the reason is not taken
    // for another placeholder.
    qCWarning(lcXmpp).noquote() << QStringLiteral("%1 (domain %2, server %3): %4")
                                       .arg(QLatin1String(what), config.domain,
                                            server.isEmpty() ? QStringLiteral("-") : server, reason);
}
