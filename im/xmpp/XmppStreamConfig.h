#pragma once

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>

// Everything an XmppStream needs to reach and log into one account.
struct XmppStreamConfig
{
    // Where to connect. An empty host: the domain's _xmpp-client._tcp SRV records, then the
    // domain itself. Port 0: 5222 (or the SRV record's port).
    QString host;
    quint16 port = 0;
    // Asked for the SRV records instead of the system's resolvers (null: the system's).
    QHostAddress nameserver;
    // The XMPP domain (the part after @). The server certificate must be valid for it.
    QString domain;
    QString username;
    QString password;
    // One fixed resource: a second login with the same resource is a conflict.
    QString resource = QStringLiteral("phone");

    // Trusted in addition to the system's CA certificates (a private deployment's CA).
    QList<QSslCertificate> extraCaCertificates;
    // Plain TCP without TLS; honoured only when host is a loopback address or "localhost".
    bool allowPlaintext = false;
    // In-band registration (XEP-0077) when the login finds no account (demo only).
    bool registerAccount = false;

    // A stanza larger than this closes the stream with a policy-violation error.
    qint64 maxStanzaBytes = 512 * 1024;
    // TCP connect + TLS + SASL + bind must finish within this.
    int connectTimeoutMs = 20000;
    // Default for sendIq when it is given no timeout.
    int iqTimeoutMs = 30000;
    // Keepalive: a ping after this much silence; no answer within pingTimeoutMs drops the link.
    // 0 turns keepalive off.
    int pingIntervalMs = 60000;
    int pingTimeoutMs = 20000;

    // XEP-0198: ask for an ack after this many unacked outbound stanzas (and on a short timer).
    bool streamManagement = true;
    int ackRequestEvery = 5;
    int ackRequestDelayMs = 1000;
    // Resumption window asked of the server, in seconds.
    int resumeSeconds = 300;

    // After an unexpected loss: reconnect (resuming when possible) after this delay, doubling
    // up to reconnectMaxDelayMs. 0 = no automatic reconnect. The delay goes back to
    // reconnectDelayMs only after a session that stayed up stableSessionMs: one the server ends
    // right after the login does not make the next come sooner.
    int reconnectDelayMs = 1000;
    int reconnectMaxDelayMs = 30000;
    int stableSessionMs = 60000;

    // The deployment's server setting "xmpp://HOST[:PORT]" (empty = none). domain defaults to
    // HOST. Anything else (another scheme, user info, a path, a bad port) gives false and *error.
    static bool fromServerSetting(const QString &setting, const QString &domain, XmppStreamConfig *config,
                                  QString *error);
    // CA certificates from a PEM file (EXH_IM_CA); false when it holds none.
    static bool loadCaFile(const QString &path, QList<QSslCertificate> *certificates, QString *error);

    // True for "localhost", 127.0.0.0/8 and ::1.
    static bool isLoopbackHost(const QString &host);
    QString bareJid() const { return username + QLatin1Char('@') + domain; }
};
