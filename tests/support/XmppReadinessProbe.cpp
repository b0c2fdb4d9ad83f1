/*
 * Plays a small blocking XMPP client to find out whether a server has finished starting. One check
 * runs a Session through connecting, STARTTLS, login, resource binding and service queries, in
 * that order, and then tries the HTTPS port. Session writes its XML by hand and gets the answers
 * from StreamReader, which turns incoming bytes into Node trees. The first step to fail puts its
 * reason into the probe's m_error, to which Session holds a pointer, and waitUntilReady() repeats
 * the check with a short pause in between.
 */
#include "XmppReadinessProbe.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
#include <utility>

namespace {

// One step waits this long at most, so a server that took a connection and stalled (still
// starting) is asked again rather than waited on to the deadline.
constexpr qint64 kStepMs = 10000;
constexpr int kRetryPauseMs = 100;

const QString kStreamNs = QStringLiteral("http://etherx.jabber.org/streams");
const QString kTlsNs = QStringLiteral("urn:ietf:params:xml:ns:xmpp-tls");
const QString kSaslNs = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");

// One XML element with all that is inside it. Children are held by value, so a finished element
// moves from the reader to the caller as a whole.
struct Node
{
    QString name;
    QString ns;
    QXmlStreamAttributes attributes;
    QString text;
    QList<Node> children;

    // Matches the local name only, whatever the namespace. The pointer leads into this node's own
    // list, so it is good only as long as the node lives unchanged.
    const Node *child(const QString &childName) const
    {
        for (const Node &c : children)
            if (c.name == childName)
                return &c;
        return nullptr;
    }
    QString attribute(const QString &attributeName) const { return attributes.value(attributeName).toString(); }
    // The first child element's name, for messages (an error's condition).
    QString firstChildName() const { return children.isEmpty() ? QString() : children.first().name; }
};

// The server's side of one XMPP stream, element by element as bytes arrive.
class StreamReader
{
public:
    StreamReader() { restart(); }

    // XMPP begins a new XML document after TLS and again after login. A parser still inside the
    // old one would take the second XML declaration for an error, so parser, open elements and
    // waiting elements all go.
    void restart()
    {
        m_xml = std::make_unique<QXmlStreamReader>();
        m_open.clear();
        m_done.clear();
        m_ended = false;
    }

    // The bytes may be cut anywhere, even inside a tag; what is incomplete waits in the parser for
    // the next call.
    void feed(const QByteArray &data)
    {
        m_xml->addData(data);
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml->readNext();
            if (token == QXmlStreamReader::Invalid) {
                // A premature end only means that more bytes are due, and the next addData()
                // carries on from there. Any other error leaves the stream unreadable, which
                // counts as its end.
                if (m_xml->error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    m_ended = true;
                return;
            }
            if (token == QXmlStreamReader::EndDocument)
                return;
            if (token == QXmlStreamReader::StartElement) {
                m_open.append({m_xml->name().toString(), m_xml->namespaceUri().toString(), m_xml->attributes(), {}, {}});
            } else if (token == QXmlStreamReader::Characters && m_open.size() > 1) {
                // Text may come in several pieces, hence the appending. The depth test above
                // leaves out text directly under the stream element, such as the whitespace
                // servers send as keepalive.
                m_open.last().text += m_xml->text();
            } else if (token == QXmlStreamReader::EndElement && !m_open.isEmpty()) {
                // Where a closed element goes depends on how many are still open. In a stream with
                // features holding mechanisms, mechanisms closes with two left and joins features;
                // features closes with one left, the stream itself, and is ready for take(). With
                // none left the stream has closed.
                Node node = m_open.takeLast();
                if (m_open.isEmpty())
                    m_ended = true; // </stream:stream>
                else if (m_open.size() == 1)
                    m_done.append(std::move(node));
                else
                    m_open.last().children.append(std::move(node));
            }
        }
    }

    // Hands out elements in order of arrival, each once. Nothing returned means none is complete
    // yet; ended() tells whether more can come.
    std::optional<Node> take() { return m_done.isEmpty() ? std::nullopt : std::optional<Node>(m_done.takeFirst()); }
    bool ended() const { return m_ended; }

private:
    std::unique_ptr<QXmlStreamReader> m_xml;
    QList<Node> m_open; // the stream element, then the element being read and its parents
    QList<Node> m_done;
    bool m_ended = false;
};

qint64 stepMs(const QDeadlineTimer &deadline)
{
    // With 25 s left this gives 10000, with 4 s 4000. A deadline already past gives 1, so a step
    // still gets a brief try.
    return qBound<qint64>(1, deadline.remainingTime(), kStepMs);
}

QString certificateName(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return QStringLiteral("no certificate");
    return QStringLiteral("\"%1\" issued by \"%2\"")
        .arg(certificate.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(',')),
             certificate.issuerInfo(QSslCertificate::CommonName).join(QLatin1Char(',')));
}

// One connection to the client port. The steps must run in the order connect(), startTls(),
// logIn(), bindAndAskServices(), as each goes on from the stream state the one before left. A
// failed step aborts the socket, so another try needs a new Session. Target, deadline and error
// string are not copied and must outlive it.
class Session
{
public:
    Session(const XmppReadinessProbe::Target &target, const QDeadlineTimer &deadline, QString *error)
        : m_target(target)
        , m_deadline(deadline)
        , m_error(error)
    {
    }

    // Returns false so that a step can end with it in one statement. The caller builds the message
    // before abort() runs, so it can still quote the socket's state.
    bool fail(const QString &why)
    {
        *m_error = why;
        m_socket.abort();
        return false;
    }

    bool connect()
    {
        m_socket.connectToHost(m_target.host, m_target.c2sPort);
        if (!m_socket.waitForConnected(int(stepMs(m_deadline))))
            return fail(QStringLiteral("client port: ") + m_socket.errorString());
        return true;
    }

    void write(const QString &xml) { m_socket.write(xml.toUtf8()); }

    // A new stream (after connecting, TLS or login); its features.
    std::optional<Node> openStream()
    {
        m_reader.restart();
        write(QStringLiteral("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                             "xmlns:stream='http://etherx.jabber.org/streams' to='%1' version='1.0'>")
                  .arg(m_target.domain.toHtmlEscaped()));
        // The stream header itself is never handed out, only the elements inside it, so the first
        // one is the features or, from a server that refuses, a stream error.
        std::optional<Node> features = next(QStringLiteral("stream features"));
        if (features && (features->name != QLatin1String("features") || features->ns != kStreamNs)) {
            fail(QStringLiteral("stream: <%1/> where features were due").arg(features->name));
            return std::nullopt;
        }
        return features;
    }

    std::optional<Node> next(const QString &what)
    {
        // One timer for the whole element rather than for each read, so a server sending a few
        // bytes at a time cannot stretch the step.
        const QDeadlineTimer step(stepMs(m_deadline));
        for (;;) {
            // Complete elements go out before the end is reported; an answer that arrives together
            // with the closing tag is not lost.
            if (std::optional<Node> node = m_reader.take())
                return node;
            if (m_reader.ended()) {
                fail(QStringLiteral("stream ended while waiting for ") + what);
                return std::nullopt;
            }
            // Bytes already buffered are looked for first, because waitForReadyRead() waits for
            // new ones and could time out with the answer at hand.
            if (step.hasExpired() || (!m_socket.bytesAvailable() && !m_socket.waitForReadyRead(int(qMax<qint64>(1, step.remainingTime()))))) {
                fail(QStringLiteral("no %1 (%2)").arg(what, m_socket.errorString()));
                return std::nullopt;
            }
            m_reader.feed(m_socket.readAll());
        }
    }

    bool startTls()
    {
        const std::optional<Node> features = openStream();
        if (!features)
            return false;
        if (!features->child(QStringLiteral("starttls")))
            return fail(QStringLiteral("no STARTTLS offered"));
        write(QStringLiteral("<starttls xmlns='%1'/>").arg(kTlsNs));
        const std::optional<Node> proceed = next(QStringLiteral("STARTTLS answer"));
        if (!proceed)
            return false;
        if (proceed->name != QLatin1String("proceed"))
            return fail(QStringLiteral("STARTTLS answered <%1/>").arg(proceed->name));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(m_target.caCertificates);
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setSslConfiguration(ssl);
        // The socket was connected to host, which may be a plain address. Without this, Qt would
        // compare the certificate with that instead of the domain.
        m_socket.setPeerVerifyName(m_target.domain);
        m_socket.startClientEncryption();
        if (!m_socket.waitForEncrypted(int(stepMs(m_deadline)))) {
            QStringList errors;
            for (const QSslError &e : m_socket.sslHandshakeErrors())
                errors << e.errorString();
            return fail(QStringLiteral("TLS (%1): %2").arg(certificateName(m_socket.peerCertificate()),
                                                           errors.isEmpty() ? m_socket.errorString()
                                                                            : errors.join(QStringLiteral("; "))));
        }
        // The handshake accepts whatever certificate the CA vouches for under this name; the
        // comparison asks for this very one.
        if (m_socket.peerCertificate() != m_target.certificate)
            return fail(QStringLiteral("TLS: the server presented %1, not the test certificate")
                            .arg(certificateName(m_socket.peerCertificate())));
        return true;
    }

    // PLAIN inside the verified TLS: the probe stays apart from the client's SCRAM.
    bool logIn()
    {
        // The features sent before TLS no longer count: the server lists its login methods anew on
        // the encrypted stream.
        const std::optional<Node> features = openStream();
        if (!features)
            return false;
        bool plain = false;
        if (const Node *mechanisms = features->child(QStringLiteral("mechanisms")))
            for (const Node &m : mechanisms->children)
                plain = plain || m.text.trimmed() == QLatin1String("PLAIN");
        if (!plain)
            return fail(QStringLiteral("no PLAIN login offered inside TLS"));
        // PLAIN sends an empty authorization identity, a zero byte, the user name, a zero byte and
        // the password. User a with password b gives the bytes 00 61 00 62, in Base64 AGEAYg==.
        // The first zero is made by count, as a "\0" literal would be read as an empty string.
        const QByteArray credentials =
            QByteArray(1, '\0') + m_target.username.toUtf8() + '\0' + m_target.password.toUtf8();
        write(QStringLiteral("<auth xmlns='%1' mechanism='PLAIN'>%2</auth>")
                  .arg(kSaslNs, QString::fromLatin1(credentials.toBase64())));
        const std::optional<Node> answer = next(QStringLiteral("login answer"));
        if (!answer)
            return false;
        // A refusal carries its condition as first child, for example not-authorized, and that
        // name goes into the message.
        if (answer->name != QLatin1String("success"))
            return fail(QStringLiteral("login of %1 refused: %2").arg(m_target.username, answer->firstChildName()));
        return true;
    }

    // An iq and its answer (other stanzas on the way are passed over).
    std::optional<Node> ask(const QString &id, const QString &iq, const QString &what)
    {
        write(iq);
        for (;;) {
            // An empty result is passed straight on: next() has already set the error and aborted
            // the socket. Each stanza passed over starts a new step limit.
            std::optional<Node> answer = next(what);
            if (!answer || (answer->name == QLatin1String("iq") && answer->attribute(QStringLiteral("id")) == id))
                return answer;
        }
    }

    bool bindAndAskServices()
    {
        const std::optional<Node> features = openStream();
        if (!features)
            return false;
        // A client has to bind a resource before the server will route its stanzas, so this comes
        // before the service queries.
        std::optional<Node> bound = ask(QStringLiteral("bind"),
                                        QStringLiteral("<iq type='set' id='bind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                                                       "<resource>readiness</resource></bind></iq>"),
                                        QStringLiteral("resource binding"));
        if (!bound)
            return false;
        if (bound->attribute(QStringLiteral("type")) != QLatin1String("result"))
            return fail(QStringLiteral("resource binding refused"));
        for (qsizetype i = 0; i < m_target.services.size(); ++i) {
            const QString &service = m_target.services.at(i);
            const QString id = QStringLiteral("disco%1").arg(i);
            const std::optional<Node> info = ask(
                id,
                QStringLiteral("<iq type='get' id='%1' to='%2'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>")
                    .arg(id, service.toHtmlEscaped()),
                service + QStringLiteral(" answer"));
            if (!info)
                return false;
            // For a service that is not up, the server usually answers with an error stanza rather
            // than silence. It fails this check, and waitUntilReady() asks again on a new
            // connection.
            if (info->attribute(QStringLiteral("type")) != QLatin1String("result")) {
                const Node *error = info->child(QStringLiteral("error"));
                return fail(QStringLiteral("%1 not answering yet: %2").arg(service, error ? error->firstChildName() : QString()));
            }
        }
        write(QStringLiteral("</stream:stream>"));
        m_socket.disconnectFromHost();
        return true;
    }

private:
    const XmppReadinessProbe::Target &m_target;
    const QDeadlineTimer &m_deadline;
    QString *m_error;
    QSslSocket m_socket;
    StreamReader m_reader;
};

} // namespace

XmppReadinessProbe::XmppReadinessProbe(Target target)
    : m_target(std::move(target))
{
}

bool XmppReadinessProbe::check(const QDeadlineTimer &deadline)
{
    // Cleared first, so after a check that passes errorString() is empty rather than holding an
    // earlier failure.
    m_error.clear();
    return checkClientPort(deadline) && checkHttps(deadline);
}

bool XmppReadinessProbe::waitUntilReady(const QDeadlineTimer &deadline, const std::function<bool()> &stillRunning)
{
    // Asked before each check, the first included. The deadline is looked at only after a check,
    // so a running server is checked at least once, and on expiry m_error keeps the last check's
    // reason.
    while (stillRunning()) {
        if (check(deadline))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    m_error = QStringLiteral("the server ended (last check: %1)").arg(m_error);
    return false;
}

bool XmppReadinessProbe::checkClientPort(const QDeadlineTimer &deadline)
{
    // A new Session each time, so nothing of a failed try, such as a half-read stream, reaches the
    // next.
    Session session(m_target, deadline, &m_error);
    return session.connect() && session.startTls() && session.logIn() && session.bindAndAskServices();
}

bool XmppReadinessProbe::checkHttps(const QDeadlineTimer &deadline)
{
    if (!m_target.httpsPort)
        return true;
    QSslSocket socket;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(m_target.caCertificates);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(ssl);
    // Connects to host but verifies the certificate against the domain, as startTls() does. The
    // handshake is the whole test; no HTTP request is sent.
    socket.connectToHostEncrypted(m_target.host, m_target.httpsPort, m_target.domain);
    if (!socket.waitForEncrypted(int(stepMs(deadline)))) {
        m_error = QStringLiteral("HTTPS port (%1): %2").arg(certificateName(socket.peerCertificate()), socket.errorString());
        return false;
    }
    if (socket.peerCertificate() != m_target.certificate) {
        m_error = QStringLiteral("HTTPS port: the server presented %1, not the test certificate")
                      .arg(certificateName(socket.peerCertificate()));
        return false;
    }
    socket.disconnectFromHost();
    return true;
}
