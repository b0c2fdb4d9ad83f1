#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "im/ImTestSupport.h"
#include "im/xmpp/XmppImClient.h"
#include "im/xmpp/XmppStream.h"
#include "support/LoopbackRelay.h"
#include "support/XmppTestServer.h"

// The server the suite runs against: Prosody, or ejabberd in test_xmppim_ejabberd or when
// EXH_XMPP_SERVER=ejabberd.
inline XmppTestServer::Kind testServerKind()
{
#ifdef EXH_XMPP_TEST_EJABBERD
    return XmppTestServer::Kind::Ejabberd;
#else
    return qEnvironmentVariable("EXH_XMPP_SERVER") == QLatin1String("ejabberd") ? XmppTestServer::Kind::Ejabberd
                                                                                : XmppTestServer::Kind::Prosody;
#endif
}

// One private server for the whole test program.
inline XmppTestServer *sharedServer()
{
    static std::unique_ptr<XmppTestServer> server;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (XmppTestServer::availableKinds().contains(testServerKind())) {
            server = XmppTestServer::make(testServerKind());
            // Accounts of each test come by in-band registration where the server cannot add
            // them while running.
            server->setAllowRegistration(true);
            if (!server->start())
                qWarning().noquote() << "the test server did not start:" << server->errorString() << server->log();
        }
    }
    return server && server->isRunning() ? server.get() : nullptr;
}

// Devices (XMPP clients, each with its own data folder and a recording listener) on the
// shared server; user names get a per-test prefix so tests never see each other's history.
class XmppWorld
{
public:
    explicit XmppWorld(XmppTestServer &server)
        : server(server)
    {
        static int round = 0;
        prefix = QStringLiteral("t%1").arg(++round);
    }

    QString name(const QString &user) const { return prefix + user; }

    XmppImConfig config(quint16 port = 0) const
    {
        XmppImConfig c;
        c.host = server.host();
        c.port = port ? port : server.c2sPort();
        c.domain = server.domain();
        c.extraCaCertificates = server.caCertificates();
        c.reconnectDelayMs = 50;
        c.iqTimeoutMs = 10000;
        c.ackRequestDelayMs = 10;
        c.registerAccounts = registerAccounts;
        return c;
    }

    XmppImClient &device(const QString &deviceName, quint16 port = 0)
    {
        auto client = std::make_unique<XmppImClient>(config(port), dir.filePath(QStringLiteral("devices/") + deviceName), clock);
        auto listener = std::make_unique<RecordingListener>();
        client->chatManager().addListener(static_cast<ImChatListener *>(listener.get()));
        client->callManager().addListener(static_cast<ImCallListener *>(listener.get()));
        devices.push_back(std::move(client));
        listeners.push_back(std::move(listener));
        return *devices.back();
    }

    RecordingListener &listenerOf(const XmppImClient &client)
    {
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].get() == &client)
                return *listeners[i];
        }
        throw std::logic_error("unknown device");
    }

    // The device's app quits (without logging off); gives the device's name for startApp.
    QString quitApp(XmppImClient &client)
    {
        const QString deviceName = QDir(dir.filePath(QStringLiteral("devices"))).relativeFilePath(client.dataDir());
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].get() == &client) {
                devices.erase(devices.begin() + std::ptrdiff_t(i));
                listeners.erase(listeners.begin() + std::ptrdiff_t(i));
                break;
            }
        }
        return deviceName;
    }
    // The app starts again on the device's data folder with a new listener; registered with
    // the app key, it logs in by itself where automatic login was on.
    XmppImClient &startApp(const QString &deviceName)
    {
        XmppImClient &client = device(deviceName);
        client.registerSdk(QStringLiteral("exh#fair"), {}, {});
        return client;
    }

    // A registered user logged in on a new device that has finished its first catch-up.
    XmppImClient &user(const QString &user, quint16 port = 0, const QString &deviceName = {})
    {
        const QString full = name(user);
        server.addAccount(full, full + QStringLiteral("-pw"));
        XmppImClient &client = device(deviceName.isEmpty() ? full : deviceName, port);
        const ImError error = login(client, full);
        if (error)
            throw std::runtime_error(QStringLiteral("login %1: %2 %3").arg(full).arg(error.code).arg(error.description).toStdString());
        waitUntil([&] { return listenerOf(client).count(QStringLiteral("offlineDone")) > 0; }, 10000);
        return client;
    }

    // A user as the tests meet it: the device, the full user name and what the device heard.
    struct Person
    {
        XmppImClient &client;
        QString name;
        RecordingListener &events;
    };
    Person person(const QString &shortName, quint16 port = 0)
    {
        XmppImClient &client = user(shortName, port);
        return {client, name(shortName), listenerOf(client)};
    }

    static ImError login(XmppImClient &client, const QString &fullName)
    {
        return ImWorld::awaitDone([&](ImDone done) {
            client.login(fullName, fullName + QStringLiteral("-pw"), [done](const QVariantMap &, const ImError &error) { done(error); });
        });
    }

    // Makes a group of the given style inviting the given users (no description, no welcome
    // text) and waits for the outcome.
    static std::pair<ImGroup, ImError> createGroup(XmppImClient &owner, const QString &subject, const QStringList &invitees,
                                                   ImGroupStyle style = ImGroupStyle::PublicOpenJoin)
    {
        ImGroupStyleSetting setting;
        setting.style = style;
        return ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) {
            owner.createGroup(subject, {}, invitees, {}, setting, done);
        });
    }

    static ImError logoff(XmppImClient &client)
    {
        return ImWorld::awaitDone([&](ImDone done) { client.logoff(true, done); });
    }

    // Sends and waits for the outcome.
    static std::pair<ImMessage, ImError> send(XmppImClient &from, const ImMessage &message)
    {
        return ImWorld::await<ImMessage>([&](ImCompletion<ImMessage> done) { from.sendMessage(message, done); });
    }

    static ImMessage text(const QString &to, const QString &text, const QVariantMap &ext = {})
    {
        return ImMessage::make(to, ImConversationType::Chat, ImMessageBody::textBody(text), ext);
    }

    XmppTestServer &server;
    // Devices made from now on register their account at the first login.
    bool registerAccounts = testServerKind() == XmppTestServer::Kind::Ejabberd;
    // Given to devices made from now on (none: the wall clock).
    ImClock *clock = nullptr;
    QString prefix;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    std::vector<std::unique_ptr<XmppImClient>> devices;
};

// Skips the test when the server is not installed; fails it when it is but does not start.
#define REQUIRE_XMPP_SERVER()                                                                                   \
    if (!XmppTestServer::availableKinds().contains(testServerKind()))                                     \
        GTEST_SKIP() << qPrintable(XmppTestServer::kindName(testServerKind())) << " is not installed";    \
    ASSERT_NE(sharedServer(), nullptr) << "the test server is installed but did not start";              \
    XmppWorld world(*sharedServer())
