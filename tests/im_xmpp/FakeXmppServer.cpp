/*
 * Plays the server's half of an XMPP session on a loopback socket, one step at a time as the test
 * calls for it. accept() must come first: it takes a connection and collects its bytes in
 * m_buffer, which waitFor() and unread() consume, and in m_all, which outlives connections.
 * openStream(), startTls() and scramLogin() are built from waitFor() and write(), and login()
 * chains stream, SCRAM, second stream and bind. Bytes arrive only while an event loop runs, so the
 * waits spin one through QTest.
 */
#include "FakeXmppServer.h"

#include "im/xmpp/XmppImClient.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>
#include <QTest>

namespace {

// The search for close starts behind open, so id="7" with the markers id=" and " gives 7. A
// missing marker gives an empty result, which callers cannot tell from an empty value.
QByteArray between(const QByteArray &data, const QByteArray &open, const QByteArray &close)
{
    const qsizetype start = data.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = data.indexOf(close, from);
    return end < 0 ? QByteArray() : data.mid(from, end - from);
}

// Connections as TLS-capable sockets, in plain mode until STARTTLS.
class TlsCapableServer : public QTcpServer
{
protected:
    void incomingConnection(qintptr descriptor) override
    {
        // It has to be a QSslSocket from the start, since startTls() casts the accepted socket to
        // that type and encrypts it in place.
        auto *socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

} // namespace

FakeXmppServer::FakeXmppServer()
    : m_server(std::make_unique<TlsCapableServer>())
{
    // Port 0 lets the system pick a free port; clientConfig() passes the picked one on through
    // port().
    m_server->listen(QHostAddress::LocalHost, 0);
}

FakeXmppServer::~FakeXmppServer() = default;

XmppImConfig FakeXmppServer::clientConfig() const
{
    XmppImConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port();
    c.domain = QStringLiteral("exh.test");
    c.reconnectDelayMs = 10;
    c.iqTimeoutMs = 5000;
    return c;
}

bool FakeXmppServer::accept(int timeoutMs)
{
    // Dropping before the wait leaves m_client null if no new connection comes in time.
    drop();
    if (!m_server->hasPendingConnections() && !QTest::qWaitFor([&] { return m_server->hasPendingConnections(); }, timeoutMs))
        return false;
    m_client = m_server->nextPendingConnection();
    // Unread bytes of the previous connection must not satisfy a waitFor() on this one.
    m_buffer.clear();
    QObject::connect(m_client, &QTcpSocket::readyRead, m_client, [this] {
        const QByteArray data = m_client->readAll();
        m_buffer += data;
        m_all += data;
    });
    return true;
}

QByteArray FakeXmppServer::waitFor(const QByteArray &needle, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return m_buffer.contains(needle); }, timeoutMs))
        return {};
    // The first occurrence counts: with <a/><b/> buffered, waiting for <a/> returns <a/> and
    // leaves <b/>.
    const qsizetype end = m_buffer.indexOf(needle) + needle.size();
    const QByteArray out = m_buffer.left(end);
    m_buffer.remove(0, end);
    return out;
}

QByteArray FakeXmppServer::unread()
{
    QTest::qWait(50);
    return std::exchange(m_buffer, {});
}

void FakeXmppServer::write(const QByteArray &data)
{
    // Before accept() and after drop() there is no client, and the data is silently discarded.
    if (m_client) {
        m_client->write(data);
        m_client->flush();
    }
}

void FakeXmppServer::drop()
{
    if (m_client) {
        // abort() closes at once and discards unsent data, while hangUp() lets pending writes go
        // out first. Deletion waits for the event loop.
        m_client->abort();
        m_client->deleteLater();
        m_client = nullptr;
    }
}

void FakeXmppServer::hangUp()
{
    if (m_client)
        m_client->disconnectFromHost();
}

bool FakeXmppServer::clientConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

QByteArray FakeXmppServer::nextIq(int timeoutMs)
{
    const QByteArray upTo = waitFor("</iq>", timeoutMs);
    // Searching backwards from the closing tag finds the start of this iq and cuts off stanzas
    // written before it.
    const qsizetype start = upTo.lastIndexOf("<iq ");
    return start < 0 ? QByteArray() : upTo.mid(start);
}

QByteArray FakeXmppServer::attributeOf(const QByteArray &xml, const QByteArray &name)
{
    // Cutting at the first > keeps attributes of child elements out, and the leading space stops
    // id from matching the end of a longer name.
    return between(xml.left(xml.indexOf('>')), " " + name + "=\"", "\"");
}

QByteArray FakeXmppServer::header()
{
    return "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
           "xmlns:stream='http://etherx.jabber.org/streams' id='s' from='exh.test' version='1.0'>";
}

bool FakeXmppServer::openStream(const QByteArray &features)
{
    // This is how the client's header must end, down to attribute order and quotes; anything else
    // runs into the timeout.
    if (waitFor("version='1.0' xml:lang='en'>").isEmpty())
        return false;
    write(header() + "<stream:features>" + features + "</stream:features>");
    return true;
}

bool FakeXmppServer::startTls(const QString &certDir)
{
    auto *tls = qobject_cast<QSslSocket *>(m_client.data());
    if (!tls || waitFor("xmpp-tls\"/>").isEmpty())
        return false;
    // The go-ahead must leave in plain text, so it is written and flushed before encryption starts
    // on the socket.
    write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
    tls->setLocalCertificate(certDir + QStringLiteral("/server.crt"));
    tls->setPrivateKey(certDir + QStringLiteral("/server.key"), QSsl::Ec);
    tls->startServerEncryption();
    // A client that rejects the certificate disconnects, which ends the wait early; the second
    // isEncrypted() tells the two outcomes apart.
    return QTest::qWaitFor([&] { return tls->isEncrypted() || !clientConnected(); }, 5000) && tls->isEncrypted();
}

bool FakeXmppServer::scramLogin(const QString &password, bool serverSignatureOk)
{
    const QByteArray auth = waitFor("</auth>");
    m_mechanism = QString::fromLatin1(between(auth, "mechanism=\"", "\""));
    const QCryptographicHash::Algorithm algorithm =
        m_mechanism == QLatin1String("SCRAM-SHA-256") ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1;
    const QByteArray clientFirst = QByteArray::fromBase64(between(auth, ">", "</auth>"));
    if (!clientFirst.startsWith("n,,n="))
        return false;
    const QByteArray firstBare = clientFirst.mid(3);
    // The added comma ends the nonce even when it is the last attribute: n=user,r=abc gives abc.
    const QByteArray clientNonce = between(firstBare + ",", ",r=", ",");
    const QByteArray salt = "fake-salt-0123";
    // The client's nonce is extended, so abc becomes abcsrvNonce. The salt and the count of 4096
    // must match those used for the key derivation below.
    const QByteArray serverFirst = "r=" + clientNonce + "srvNonce,s=" + salt.toBase64() + ",i=4096";
    write("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + serverFirst.toBase64() + "</challenge>");

    const QByteArray response = QByteArray::fromBase64(between(waitFor("</response>"), ">", "</response>"));
    // A timeout also ends here, because the response is then empty and has no proof.
    const qsizetype proofAt = response.indexOf(",p=");
    if (proofAt < 0)
        return false;
    const QByteArray withoutProof = response.left(proofAt);
    const QByteArray proof = QByteArray::fromBase64(response.mid(proofAt + 3));
    // What a server stores: StoredKey and ServerKey from the salted password.
    const int length = QCryptographicHash::hashLength(algorithm);
    const QByteArray salted = QPasswordDigestor::deriveKeyPbkdf2(algorithm, password.toUtf8(), salt, 4096, length);
    const QByteArray storedKey =
        QCryptographicHash::hash(QMessageAuthenticationCode::hash("Client Key", salted, algorithm), algorithm);
    const QByteArray serverKey = QMessageAuthenticationCode::hash("Server Key", salted, algorithm);
    // Both sides sign these three messages joined by commas, so they must be the exact bytes that
    // were exchanged.
    const QByteArray authMessage = firstBare + ',' + serverFirst + ',' + withoutProof;
    const QByteArray signature = QMessageAuthenticationCode::hash(authMessage, storedKey, algorithm);
    // The loop below indexes signature by the proof's length, so the sizes must agree.
    if (proof.size() != signature.size())
        return false;
    // The proof is the client key XORed with the signature, so a second XOR restores the key: 0x5A
    // ^ 0x0F = 0x55, and 0x55 ^ 0x0F = 0x5A. Its hash must equal the stored key.
    QByteArray clientKey = proof;
    for (int i = 0; i < clientKey.size(); ++i)
        clientKey[i] = char(clientKey.at(i) ^ signature.at(i));
    // biws is the base64 form of n,, and repeats the prefix of the client's first message.
    if (QCryptographicHash::hash(clientKey, algorithm) != storedKey || withoutProof != "c=biws,r=" + clientNonce + "srvNonce") {
        write("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>");
        return false;
    }
    QByteArray serverSignature = QMessageAuthenticationCode::hash(authMessage, serverKey, algorithm);
    // One flipped bit keeps length and encoding valid. The method still returns true, because the
    // client's proof was right.
    if (!serverSignatureOk)
        serverSignature[0] = char(serverSignature.at(0) ^ 1);
    write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + ("v=" + serverSignature.toBase64()).toBase64()
          + "</success>");
    return true;
}

bool FakeXmppServer::login(const QString &password, bool sm, const QByteArray &smId)
{
    if (!openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>SCRAM-SHA-1</mechanism>"
                    "</mechanisms>")
        || !scramLogin(password))
        return false;
    // After a successful SASL login the client opens a new stream, so a second header is awaited.
    if (!openStream("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                    + QByteArray(sm ? "<sm xmlns='urn:xmpp:sm:3'/>" : "")))
        return false;
    const QByteArray bind = waitFor("</iq>");
    const QByteArray id = between(bind, "id=\"", "\"");
    if (id.isEmpty())
        return false;
    // The bound address is fixed, whatever user name the client logged in with.
    write("<iq type='result' id='" + id + "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@exh.test/phone</jid>"
          "</bind></iq>");
    if (sm) {
        if (waitFor("urn:xmpp:sm:3\" resume=\"true\"").isEmpty())
            return false;
        // Consumes the rest of the enable element, so the next wait starts behind it.
        waitFor("/>");
        write("<enabled xmlns='urn:xmpp:sm:3' id='" + smId + "' resume='true'/>");
    }
    return true;
}
