#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/FeatureScreens.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/ImClient.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"

// The app on the sample back end, with data of its own; useEmbeddedService() adds an embedded
// IM service as the app runs it: the back end checks the credentials and the IM password follows.
class AppWalkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        FeatureScreens::registerAll();
    }
    void TearDown() override
    {
        ImClient::setShared(nullptr);
        qunsetenv("EXH_BASE_URL");
    }

    void useEmbeddedService()
    {
        service = std::make_unique<LocalImService>(dir.filePath(QStringLiteral("im")));
        service->setBackEndOwnsPasswords(true);
        service->registerUser(QStringLiteral("1024"), QStringLiteral("set-by-the-back-end"));
        ImClient::setShared(std::make_unique<LocalImClient>(*service, dir.filePath(QStringLiteral("client"))));
    }

    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    SampleBackend backend;
    QTemporaryDir dir;
    std::unique_ptr<LocalImService> service;
};
