#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "im/xmpp/XmlElement.h"
#include "im/xmpp/XmppStreamConfig.h"

class ImClock;

// One client-to-server XMPP stream over TCP: STARTTLS (required and verified unless plaintext is
// allowed to a loopback host), SASL SCRAM-SHA-256 / SCRAM-SHA-1 (PLAIN only inside TLS), optional
// in-band registration, resource binding, stream management with ack counting and resumption,
// and a ping keepalive. Stanzas go in and out as XmlElement (namespace jabber:client).
//
// Outbound stanzas sent while the link is down are queued and go out once it is up again; with
// stream management every stanza stays queued until the server acks it (stanzaAcked). When a
// resumption fails, the unacked stanzas are sent again on the new session.
// The chat connection's state changes and failures.
Q_DECLARE_LOGGING_CATEGORY(lcXmpp)

class XmppStream : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Disconnected,
        Connecting,  // DNS, TCP, TLS
        Negotiating, // stream features, SASL, bind or resume
        Connected,   // bound (or resumed); stanzas flow
    };
    Q_ENUM(State)

    // Codes of disconnected(); 0 = closed on request.
    enum Error {
        NoError = 0,
        HostNotFound = 1,
        ConnectionFailed = 2,     // TCP refused / lost
        TlsFailed = 3,            // handshake or certificate verification failed
        TlsRequired = 4,          // server offers no STARTTLS and plaintext is not allowed
        AuthenticationFailed = 5, // SASL failure (also authenticationFailed())
        RegistrationFailed = 6,
        Conflict = 7,             // another login with the same resource (also conflict())
        StreamError = 8,          // any other <stream:error/> from the server
        ProtocolError = 9,        // malformed XML, DTD, unexpected element
        StanzaTooLarge = 10,      // maxStanzaBytes exceeded
        Timeout = 11,             // connect or keepalive timeout
        NoMechanism = 12,         // no SASL mechanism usable here
    };
    Q_ENUM(Error)

    using ReplyHandler = std::function<void(const XmlElement &reply)>;

    // clock: times the automatic reconnects and how long a session stayed up (null: the
    // system's); it must outlive the stream.
    explicit XmppStream(QObject *parent = nullptr, ImClock *clock = nullptr);
    ~XmppStream() override;

    // Connects and logs in; resumes the previous stream-managed session when the config names
    // the same account and the server allows it. Progress: connected() or disconnected().
    void connectToServer(const XmppStreamConfig &config);
    // Closes the stream cleanly (the session is not resumable afterwards). Unacked stanzas are
    // reported by stanzaFailed(). waitMs > 0: waits that long at most for the close to go out
    // (when no event loop will run any more, as at quit).
    void disconnectFromServer(int waitMs = 0);
    // Drops the TCP link without closing the stream (a network loss): a later
    // connectToServer/automatic reconnect resumes. For tests and for app suspension.
    void abortConnection();

    State state() const;
    bool isConnected() const;
    const XmppStreamConfig &config() const;
    // Full JID given by the server at bind ("user@domain/resource"); empty when not bound.
    QString boundJid() const;
    QString bareJid() const;
    // The server's stream features of the last negotiation (for disco-free checks).
    XmlElement streamFeatures() const;
    bool isStreamManagementEnabled() const;

    // Sends a stanza (message, presence or iq). Gives it an id when it has none and returns
    // the id. The namespace defaults to jabber:client.
    QString send(XmlElement stanza);
    // Sends an iq (type get/set) and calls reply exactly once with the answer; an error or a
    // timeout is answered as a type="error" iq whose <error> holds the condition
    // (remote-server-timeout on timeout, service-unavailable when the stream closes first).
    // timeoutMs < 0: the config's iqTimeoutMs. Returns the id.
    QString sendIq(XmlElement iq, ReplyHandler reply, int timeoutMs = -1);

    QString newId();

    // The defined condition of a stanza of type "error" ("item-not-found"...), "" otherwise.
    static QString errorCondition(const XmlElement &stanza);
    // An iq of type error answering request with condition (type: cancel, auth, wait, modify).
    static XmlElement makeErrorReply(const XmlElement &request, const QString &condition,
                                     const QString &type = QStringLiteral("cancel"));
    static QString bareJidOf(const QString &jid);

signals:
    void stateChanged(XmppStream::State state);
    // Bound and ready (resumed = the old session carried on, nothing was lost).
    void connected(bool resumed);
    // errorCode is an Error; reason is a short text for logs (no secrets).
    void disconnected(int errorCode, const QString &reason);
    // message/presence/iq not consumed by a pending sendIq (iq get/set from others that nobody
    // answers should get makeErrorReply(..., "service-unavailable")). Pings are answered here.
    void stanzaReceived(const XmlElement &stanza);
    // With stream management: the server acked the stanza with that id.
    void stanzaAcked(const QString &id);
    // A stanza that will never be acked (stream closed on request or session given up).
    void stanzaFailed(const QString &id);
    // Another login with the same resource took over this one.
    void conflict();
    void authenticationFailed();

private:
    class Private;
    std::unique_ptr<Private> d;
};
