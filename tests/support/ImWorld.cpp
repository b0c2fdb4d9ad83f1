#include "tests/im/ImTestSupport.h"

#include <QDebug>

#include "im/xmpp/XmppImClient.h"
#include "support/XmppTestServer.h"

namespace {

struct ServerSlot
{
    std::unique_ptr<XmppTestServer> server;
    QString error;
};

ServerSlot &slotOf(ImBackend backend)
{
    static ServerSlot servers[2];
    return servers[backend == ImBackend::Ejabberd ? 1 : 0];
}

} // namespace

QString imBackendName(ImBackend backend)
{
    switch (backend) {
    case ImBackend::Local:
        return QStringLiteral("Local");
    case ImBackend::Prosody:
        return QStringLiteral("Prosody");
    case ImBackend::Ejabberd:
        return QStringLiteral("Ejabberd");
    }
    return {};
}

XmppTestServer *imTestServer(ImBackend backend, QString *error)
{
    ServerSlot &slot = slotOf(backend);
    if (!slot.server && slot.error.isEmpty() && backend != ImBackend::Local) {
        slot.server = XmppTestServer::make(backend == ImBackend::Ejabberd ? XmppTestServer::Kind::Ejabberd
                                                                           : XmppTestServer::Kind::Prosody);
        // Each test's accounts come by in-band registration at their first login.
        slot.server->setAllowRegistration(true);
        if (!slot.server->start()) {
            slot.error = slot.server->errorString() + QLatin1Char('\n') + slot.server->log();
            slot.server.reset();
        }
    }
    if (error)
        *error = slot.error;
    return slot.server.get();
}

void stopImTestServers()
{
    slotOf(ImBackend::Prosody).server.reset();
    slotOf(ImBackend::Ejabberd).server.reset();
}

ImWorld::ImWorld(ImBackend backend)
    : backend(backend)
{
    if (backend == ImBackend::Local) {
        service = std::make_unique<LocalImService>(dir.filePath(QStringLiteral("service")), &clock);
        // Logins by password are many here; the real cost is the service's own concern.
        service->setPasswordHashIterations(1000);
        return;
    }
    QString error;
    m_server = imTestServer(backend, &error);
    if (!m_server)
        throw std::runtime_error(QStringLiteral("the %1 test server did not start: %2")
                                     .arg(imBackendName(backend), error)
                                     .toStdString());
    // The server keeps every test's accounts and history: each test has names of its own.
    static int round = 0;
    prefix = QStringLiteral("t%1_").arg(++round);
}

ImWorld::~ImWorld() = default;

QStringList ImWorld::ids(const QStringList &names) const
{
    QStringList result;
    for (const QString &name : names)
        result.append(id(name));
    return result;
}

std::unique_ptr<ImClient> ImWorld::makeClient(const QString &dataDir, bool registerAccount)
{
    if (service) {
        std::unique_ptr<MemorySecureStore> &store = secureStores[dataDir];
        if (!store)
            store = std::make_unique<MemorySecureStore>();
        return std::make_unique<LocalImClient>(*service, dataDir, store.get());
    }
    XmppImConfig config;
    config.host = m_server->host();
    config.port = m_server->c2sPort();
    config.domain = m_server->domain();
    config.extraCaCertificates = m_server->caCertificates();
    config.reconnectDelayMs = 50;
    config.iqTimeoutMs = kWaitMs;
    config.ackRequestDelayMs = 10;
    config.registerAccounts = registerAccount;
    return std::make_unique<XmppImClient>(config, dataDir);
}

ImChatManager &ImWorld::addDevice(const QString &name, bool registerAccount)
{
    std::unique_ptr<ImClient> client = makeClient(dir.filePath(QStringLiteral("devices/") + name), registerAccount);
    auto listener = std::make_unique<RecordingListener>();
    client->chatManager().addListener(static_cast<ImChatListener *>(listener.get()));
    client->callManager().addListener(static_cast<ImCallListener *>(listener.get()));
    devices.push_back(std::move(client));
    listeners.push_back(std::move(listener));
    return devices.back()->chatManager();
}

ImChatManager &ImWorld::newDevice(const QString &name)
{
    return addDevice(name, false);
}

ImChatManager &ImWorld::person(const QString &name)
{
    const QString account = id(name);
    if (service)
        service->registerUser(account, passwordOf(account));
    // On a server the account is registered in-band at its first login.
    ImChatManager &client = addDevice(account, !service);
    const ImError error = loginAs(client, name);
    if (error)
        throw std::runtime_error(QStringLiteral("login %1: %2 %3").arg(account).arg(error.code).arg(error.description).toStdString());
    return client;
}

ImError ImWorld::loginAs(ImChatManager &client, const QString &name)
{
    RecordingListener &events = listenerOf(client);
    const int finished = events.count(QStringLiteral("offlineDone"));
    const ImError error = login(client, id(name), passwordOf(id(name)));
    // A server's first catch-up (offline messages, then the archive) ends with the finish event.
    if (!error && !service)
        waitUntil([&] { return events.count(QStringLiteral("offlineDone")) > finished; }, kWaitMs);
    return error;
}

std::unique_ptr<ImClient> ImWorld::restart(ImChatManager &client)
{
    const QString dataDir = dataDirOf(client);
    removeDevice(client);
    return makeClient(dataDir, false);
}

void ImWorld::removeDevice(ImChatManager &client)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        if (&devices[i]->chatManager() == &client) {
            devices.erase(devices.begin() + std::ptrdiff_t(i));
            listeners.erase(listeners.begin() + std::ptrdiff_t(i));
            return;
        }
    }
    throw std::logic_error("unknown device");
}

RecordingListener &ImWorld::listenerOf(const ImChatManager &client)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        if (&devices[i]->chatManager() == &client)
            return *listeners[i];
    }
    throw std::logic_error("unknown device");
}

ImCallManager &ImWorld::callsOf(ImChatManager &client)
{
    for (const std::unique_ptr<ImClient> &device : devices) {
        if (&device->chatManager() == &client)
            return device->callManager();
    }
    throw std::logic_error("unknown device");
}

QString ImWorld::dataDirOf(const ImChatManager &client) const
{
    if (const auto *localClient = dynamic_cast<const LocalImClient *>(&client))
        return localClient->dataDir();
    if (const auto *xmppClient = dynamic_cast<const XmppImClient *>(&client))
        return xmppClient->dataDir();
    throw std::logic_error("unknown kind of device");
}

LocalImClient &ImWorld::local(ImChatManager &client)
{
    auto *localClient = dynamic_cast<LocalImClient *>(&client);
    if (!localClient)
        throw std::logic_error("a test of the embedded service only ran on a server");
    return *localClient;
}

ImError ImWorld::login(ImChatManager &client, const QString &name, const QString &password)
{
    ImError result(ImErrorCode::ServerTimeout);
    bool finished = false;
    client.login(name, password, [&](const QVariantMap &, const ImError &error) {
        result = error;
        finished = true;
    });
    waitUntil([&] { return finished; }, kWaitMs);
    drainEvents();
    return result;
}

ImError ImWorld::logoff(ImChatManager &client)
{
    return awaitDone([&](ImDone done) { client.logoff(true, done); });
}

QString ImWorld::writeImage(const QString &name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}
