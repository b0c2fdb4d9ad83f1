#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

class QObject;

// Watches the main event loop from a watchdog thread and reports when the main thread
// stays in one step of its loop (handling events, or just woken) for five waits of 50 ms
// in a row, that is 250 ms or more. A stall that goes on is reported again after each
// further five waits. A report names the stall and, where the C library allows, the main
// thread's stack at that moment. Reports go to the reporter (on the watchdog thread), else to
// the log. start() must be called on the main thread.
class PerformanceMonitor
{
public:
    struct Options
    {
        int waitMs = 50;
        int timeoutsPerReport = 5;
    };
    using Reporter = std::function<void(const QString &report)>;

    PerformanceMonitor();
    explicit PerformanceMonitor(Options options);
    ~PerformanceMonitor();

    static PerformanceMonitor &sharedInstance();

    void setReporter(Reporter reporter); // before start
    // start() while running does nothing.
    void start();
    void stop();
    bool isRunning() const;

private:
    struct Run;
    static void watch(std::shared_ptr<Run> run);

    Options m_options;
    Reporter m_reporter;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<QObject> m_observer;
    std::thread m_watcher;
};
