#include "platform/ClosingNetworkManager.h"

#include <QCoreApplication>

#include <mutex>

namespace {

std::mutex &liveLock()
{
    static std::mutex lock;
    return lock;
}

QList<ClosingNetworkManager *> &liveManagers()
{
    static QList<ClosingNetworkManager *> managers;
    return managers;
}

// Runs first thing in the application object's destructor: by the time the application's
// children (managers among them) go, Qt's teardown has gone too far for the connection
// thread to finish its work.
void closeAllConnections()
{
    const std::lock_guard guard(liveLock());
    for (ClosingNetworkManager *manager : std::as_const(liveManagers()))
        manager->clearConnectionCache();
}

} // namespace

ClosingNetworkManager::ClosingNetworkManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
    static const bool closesWithTheApplication = [] {
        qAddPostRoutine(closeAllConnections);
        return true;
    }();
    Q_UNUSED(closesWithTheApplication);
    const std::lock_guard guard(liveLock());
    liveManagers().append(this);
}

ClosingNetworkManager::~ClosingNetworkManager()
{
    const std::lock_guard guard(liveLock());
    liveManagers().removeAll(this);
}
