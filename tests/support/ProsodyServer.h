#pragma once

#include <memory>

#include "XmppTestServer.h"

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
class ProsodyServer : public XmppTestServer
{
public:
    explicit ProsodyServer(const QString &domain = QStringLiteral("exh.test"));
    ~ProsodyServer() override;
    ProsodyServer(const ProsodyServer &) = delete;
    ProsodyServer &operator=(const ProsodyServer &) = delete;

    // prosody and prosodyctl are on the PATH (or in /usr/bin, /usr/sbin).
    static bool isAvailable();
    Kind kind() const override { return Kind::Prosody; }

    // Extra lines for the global section of the config (tests of special settings).
    void addConfigLines(const QString &lua);
    // Registers an account (now when running, else at start()).
    bool addAccount(const QString &username, const QString &password) override;
    bool start() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
