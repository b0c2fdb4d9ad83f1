#include "baas/Baas.h"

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
} // namespace

IBaasClient &baasClient()
{
    auto &client = sharedClient();
    if (!client) {
        const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        client = std::make_unique<LocalBaasClient>(QDir(root).filePath(QStringLiteral("baas")));
    }
    return *client;
}

void setBaasClient(std::unique_ptr<IBaasClient> client)
{
    sharedClient() = std::move(client);
}

void startBaasClient(IBaasClient &client)
{
    client.enableLocalDatastore();
    client.setApplicationId(QString::fromUtf8(exh::build::kBaasAppId),
                            QString::fromUtf8(exh::build::kBaasClientKey));
    client.setDefaultAcl(BaasAcl::publicReadOnly(), true);
}
