#pragma once

#include <memory>

#include "XmppTestServer.h"

// A private ejabberd for one test program, started the way a root CI can: erl with the
// package's libraries, a config, spool (mnesia), log and certificates in a temporary folder,
// on free loopback ports; accounts and shared roster groups made at start-up, stopped by pid.
// Accounts added while running need in-band registration (setAllowRegistration before start).
class EjabberdServer : public XmppTestServer
{
public:
    explicit EjabberdServer(const QString &domain = QStringLiteral("exh.test"));
    ~EjabberdServer() override;
    EjabberdServer(const EjabberdServer &) = delete;
    EjabberdServer &operator=(const EjabberdServer &) = delete;

    // erl and the ejabberd package are installed.
    static bool isAvailable();
    Kind kind() const override { return Kind::Ejabberd; }

    bool addAccount(const QString &username, const QString &password) override;
    bool start() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
