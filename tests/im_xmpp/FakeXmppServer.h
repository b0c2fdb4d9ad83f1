#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

struct XmppImConfig;

// A scripted XMPP server on a loopback port (plain TCP, STARTTLS on request): the test reads what the client wrote
// and writes the server's side by hand. Passwords are checked the way a server does: from the
// salted password it stores, never by running the client's own code.
class FakeXmppServer
{
public:
    FakeXmppServer();
    ~FakeXmppServer();

    quint16 port() const { return m_server->serverPort(); }
    // A client's settings for this server: domain exh.test, quick reconnects and time-outs.
    XmppImConfig clientConfig() const;
    // Waits for the next client connection (the previous one is dropped).
    bool accept(int timeoutMs = 5000);
    // Waits until the client has written needle; returns everything up to and including it and
    // keeps the rest for the next call. Empty on timeout.
    QByteArray waitFor(const QByteArray &needle, int timeoutMs = 5000);
    // What the client wrote and nobody read yet (after a short settle).
    QByteArray unread();
    void write(const QByteArray &data);
    void drop();
    // Closes the connection the way a server ends a stream: TLS's close alert, then FIN.
    void hangUp();
    bool clientConnected() const;

    // Opens the server side of a stream after the client's header, with these features.
    bool openStream(const QByteArray &features);
    // Answers the client's <starttls/> and runs the handshake with server.crt and server.key
    // of certDir (TestServerTools::makeCertificates); false when the client gives up on it.
    bool startTls(const QString &certDir);
    // The SCRAM exchange for user/password with the mechanism the client chose.
    // serverSignatureOk = false sends a wrong server signature.
    bool scramLogin(const QString &password, bool serverSignatureOk = true);
    // Header + SCRAM + restart + bind (+ enable when sm). Leaves the client ready.
    bool login(const QString &password, bool sm, const QByteArray &smId = "sm1");

    // The next iq the client writes, whole (empty on timeout); what came before it is dropped.
    QByteArray nextIq(int timeoutMs = 5000);
    // The value of an attribute of the first element in xml (the client quotes with ").
    static QByteArray attributeOf(const QByteArray &xml, const QByteArray &name);

    static QByteArray header();
    QString lastMechanism() const { return m_mechanism; }
    QByteArray everything() const { return m_all; }

private:
    std::unique_ptr<QTcpServer> m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QByteArray m_all; // everything the client wrote over all connections
    QString m_mechanism;
};
