#pragma once

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "platform/Alerts.h"
#include "platform/DeviceInfo.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "support/CapturingServer.h"

#include <gtest/gtest.h>

// A fresh client state for each test: the app points at a server of the test's choosing,
// alerts are recorded, nothing is stored and nobody is logged in.
class NetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        DeviceInfo::setOverride(QStringLiteral("9.3"), QStringLiteral("iPhone"));
        auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
        account.setIsLoginFlag(0);
        account.setSelfLoginSucessBlock({});
        account.setSelfLoginFailBlock({});
        HttpUtil::sharedManager().setTimeoutMs(30000);
        pointAt(server.baseUrl());
    }

    void TearDown() override
    {
        qunsetenv("EXH_BASE_URL");
        DeviceInfo::setOverride({}, {});
    }

    static void pointAt(const QString &baseUrl) { qputenv("EXH_BASE_URL", baseUrl.toUtf8()); }

    CapturingServer server;
    std::shared_ptr<RecordingAlertPresenter> alerts;
};
