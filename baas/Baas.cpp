#include "baas/Baas.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <exh/BuildConfig.h>

#include "baas/IBaasClient.h"
#include "baas/local/LocalBaasClient.h"

namespace {
std::unique_ptr<IBaasClient> &sharedClient()
{
    static std::unique_ptr<IBaasClient> client;
    return client;
}

bool g_endsWithTheApplication = false;

void endClient()
{
    g_endsWithTheApplication = false;
    sharedClient().reset();
}

// The client goes when the application object does: its store closes its database while
// Qt's SQL connections and drivers are still there, which a static's destructor comes after.
void endWithTheApplication()
{
    if (g_endsWithTheApplication)
        return;
    g_endsWithTheApplication = true;
    qAddPostRoutine(endClient);
}
} // namespace

IBaasClient &baasClient()
{
    auto &client = sharedClient();
    if (!client) {
        const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        client = std::make_unique<LocalBaasClient>(QDir(root).filePath(QStringLiteral("baas")));
        endWithTheApplication();
    }
    return *client;
}

void setBaasClient(std::unique_ptr<IBaasClient> client)
{
    sharedClient() = std::move(client);
    if (sharedClient())
        endWithTheApplication();
}

void startBaasClient(IBaasClient &client)
{
    client.enableLocalDatastore();
    client.setApplicationId(QString::fromUtf8(exh::build::kBaasAppId),
                            QString::fromUtf8(exh::build::kBaasClientKey));
    client.setDefaultAcl(BaasAcl::publicReadOnly(), true);
}
