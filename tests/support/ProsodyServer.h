#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

// A private Prosody for one test program: config, data, log and pid in a temporary folder, a CA
// and a server certificate made with openssl, accounts registered with prosodyctl, then
// "prosody -F" on free loopback ports, stopped by its pid.
//
//   ProsodyServer server;                    // domain exh.test
//   server.addAccount("alice", "alice-pw");  // before or after start()
//   if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody is not installed";
//   ASSERT_TRUE(server.start()) << server.errorString();
//   // connect to 127.0.0.1:server.c2sPort(), domain server.domain(), trust server.caCertificates()
//
// Components: groups.DOMAIN and rooms.DOMAIN (MUC), upload.DOMAIN (HTTP file share on
// 127.0.0.1, HTTPS port httpsPort()). Modules: roster, saslauth, tls, disco, carbons, mam,
// smacks, blocklist, ping, register (in-band, when allowRegistration), groups (shared roster).
class ProsodyServer
{
public:
    explicit ProsodyServer(const QString &domain = QStringLiteral("exh.test"));
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer &) = delete;
    ProsodyServer &operator=(const ProsodyServer &) = delete;

    // prosody and prosodyctl are on the PATH (or in /usr/bin, /usr/sbin).
    static bool isAvailable();

    // Before start(): server-side settings.
    void setAllowRegistration(bool allow);
    // A shared roster group every listed user sees (mod_groups).
    void addSharedGroup(const QString &name, const QStringList &usernames);
    // Accounts with admin rights on the server and its MUC services.
    void addAdmin(const QString &username);
    // Extra lines for the global section of the config (tests of special settings).
    void addConfigLines(const QString &lua);

    // Registers an account (now when running, else at start()).
    bool addAccount(const QString &username, const QString &password);

    // Starts and waits until the client port accepts connections (a few seconds at most).
    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const;

    QString domain() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 c2sPort() const;
    quint16 httpPort() const;
    quint16 httpsPort() const;
    QString mucDomain() const;   // groups.DOMAIN
    QString roomsDomain() const; // rooms.DOMAIN
    QString uploadDomain() const;
    QString caCertificatePath() const;
    QList<QSslCertificate> caCertificates() const;
    // The server's log so far (for failure messages).
    QString log() const;
    QString directory() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
