#pragma once

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// The app's client against a sample back end of the test's own: nothing stored, nobody
// logged in, alerts recorded.
class SampleBackendFixture : public ::testing::Test
{
protected:
    struct Reply
    {
        bool done = false;
        QJsonObject body; // empty after a transport failure
        QByteArray setCookie;
    };

    void SetUp() override
    {
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    }
    void TearDown() override { qunsetenv("EXH_BASE_URL"); }

    // Sends one action, by its operation's name, and waits for the answer.
    Reply send(const char *action, const HttpParams &params)
    {
        Reply r;
        const HttpUtil::Action *entry = HttpUtil::findAction(QLatin1String(action));
        EXPECT_NE(entry, nullptr) << action;
        if (!entry)
            return r;
        HttpUtil::sharedManager().post(
            *entry, params,
            [&](HttpOperation *op, const QJsonObject &body) {
                r.body = body;
                r.setCookie = op->responseHeader("Set-Cookie");
                r.done = true;
            },
            [&](HttpOperation *, const HttpError &) { r.done = true; });
        EXPECT_TRUE(waitUntil([&] { return r.done; })) << action;
        return r;
    }
    QJsonObject call(const char *action, const HttpParams &params) { return send(action, params).body; }

    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
};
