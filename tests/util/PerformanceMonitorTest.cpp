#include "core/util/PerformanceMonitor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

class StallMonitor : public ::testing::Test
{
protected:
    explicit StallMonitor(PerformanceMonitor::Options options = {})
        : m_monitor(options)
    {
        m_monitor.setReporter([this](const QString &report) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lastReport = report;
            ++m_reports;
        });
    }

    // Runs the main loop as the application does, with the main thread blocked for
    // stallMs inside one event handler.
    void stallMainThread(int stallMs)
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, [stallMs] { QThread::msleep(stallMs); });
        QTimer::singleShot(20 + stallMs + 100, &loop, &QEventLoop::quit);
        loop.exec();
    }

    PerformanceMonitor m_monitor;
    std::atomic<int> m_reports{0};
    std::mutex m_mutex;
    QString m_lastReport;
};

TEST_F(StallMonitor, ReportsOnlyStallsOfAQuarterSecond)
{
    m_monitor.start();
    stallMainThread(200);
    EXPECT_EQ(m_reports.load(), 0);
    // Five waits take at least 250 ms and ten at least 500 ms, so a stall of 450 ms gives
    // exactly one report even when the watchdog wakes late.
    stallMainThread(450);
    EXPECT_EQ(m_reports.load(), 1);
    const std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_TRUE(m_lastReport.startsWith("main thread stalled for 250 ms while handling an event"))
        << m_lastReport.toStdString();
#if defined(__GLIBC__)
    // The stack names the sleeping handler's caller chain up to the event loop.
    EXPECT_TRUE(m_lastReport.contains("QEventLoop::exec")) << m_lastReport.toStdString();
#endif
}

class FastStallMonitor : public StallMonitor
{
protected:
    FastStallMonitor()
        : StallMonitor({10, 5})
    {
    }
};

TEST_F(FastStallMonitor, LongStallIsReportedAgainAfterEachFiveWaits)
{
    m_monitor.start();
    stallMainThread(300); // 30 waits of 10 ms
    EXPECT_GE(m_reports.load(), 2);
    EXPECT_LE(m_reports.load(), 6);
}

TEST_F(StallMonitor, StallWhileAboutToSleepIsNotReported)
{
    m_monitor.start();
    auto *dispatcher = QAbstractEventDispatcher::instance();
    bool stalled = false;
    // Runs after the monitor's own handler of the same step.
    const auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&stalled] {
        if (!stalled) {
            stalled = true;
            QThread::msleep(350);
        }
    });
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    EXPECT_TRUE(stalled);
    EXPECT_EQ(m_reports.load(), 0);
}

TEST_F(StallMonitor, StartTwiceWatchesOnceAndRestartsAfterStop)
{
    m_monitor.start();
    m_monitor.start();
    stallMainThread(450);
    EXPECT_EQ(m_reports.load(), 1);

    m_monitor.stop();
    EXPECT_FALSE(m_monitor.isRunning());
    stallMainThread(300);
    EXPECT_EQ(m_reports.load(), 1);

    m_monitor.start();
    EXPECT_TRUE(m_monitor.isRunning());
    stallMainThread(450);
    EXPECT_EQ(m_reports.load(), 2);
}

} // namespace
