// The app's first window reaches the sample back end.
#include "app/BackendProbeWindow.h"
#include "platform/Alerts.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(AppSmokeTest, FirstWindowShowsThatTheBackEndAnswered)
{
    Alerts::install(std::make_shared<RecordingAlertPresenter>());
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    BackendProbeWindow window;
    window.show();
    auto *status = window.findChild<QLabel *>(QStringLiteral("backendStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(waitUntil([&] { return status->text().startsWith(QStringLiteral("后端已应答 (code 0)")); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(QStringLiteral("张三")));
    qunsetenv("EXH_BASE_URL");
}
