#include "tests/im/ImBackend.h"

#include <QDebug>

#include "support/XmppTestServer.h"

// Set by the build for the server programs.
#ifndef EXH_IM_TEST_BACKEND
#define EXH_IM_TEST_BACKEND Local
#endif

namespace {

XmppTestServer::Kind kindOf(ImBackend backend)
{
    return backend == ImBackend::Ejabberd ? XmppTestServer::Kind::Ejabberd : XmppTestServer::Kind::Prosody;
}

} // namespace

QList<ImBackend> imTestBackends()
{
    const ImBackend backend = ImBackend::EXH_IM_TEST_BACKEND;
    if (backend == ImBackend::Local || XmppTestServer::availableKinds().contains(kindOf(backend)))
        return {backend};
    qWarning().noquote() << imBackendName(backend) << "is not installed: its interface tests do not run";
    return {};
}

namespace {

// Starts the program's server before its first test (so a test's time is its own) and stops
// it after the last one, while the application still runs.
class ImServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QList<ImBackend> backends = imTestBackends();
        if (!backends.isEmpty() && backends.first() != ImBackend::Local)
            imTestServer(backends.first(), nullptr);
    }
    void TearDown() override { stopImTestServers(); }
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ImServerEnvironment);

} // namespace
