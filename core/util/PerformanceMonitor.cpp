#include "core/util/PerformanceMonitor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QObject>
#include <QSemaphore>

#include <atomic>

namespace {

// The steps of the main loop the observer reports.
enum Activity : int {
    BeforeSources = 1, // handling an event
    BeforeWaiting = 2, // about to sleep
    AfterWaiting = 3,  // just woken
};

// Sees every event the main thread handles.
class EventObserver : public QObject
{
public:
    explicit EventObserver(std::function<void()> onEvent)
        : m_onEvent(std::move(onEvent))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_onEvent();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEvent;
};

} // namespace

struct PerformanceMonitor::Run
{
    QSemaphore semaphore;
    std::atomic<int> activity{AfterWaiting};
    std::atomic<bool> stopped{false};
    Options options;
    Reporter reporter;

    void note(int step)
    {
        activity.store(step, std::memory_order_relaxed);
        semaphore.release();
    }
};

PerformanceMonitor::PerformanceMonitor()
    : PerformanceMonitor(Options{})
{
}

PerformanceMonitor::PerformanceMonitor(Options options)
    : m_options(options)
{
}

PerformanceMonitor::~PerformanceMonitor()
{
    stop();
    if (m_watcher.joinable())
        m_watcher.join();
}

PerformanceMonitor &PerformanceMonitor::sharedInstance()
{
    static PerformanceMonitor monitor;
    return monitor;
}

void PerformanceMonitor::setReporter(Reporter reporter)
{
    m_reporter = std::move(reporter);
}

bool PerformanceMonitor::isRunning() const
{
    return m_observer != nullptr;
}

void PerformanceMonitor::start()
{
    if (m_observer)
        return;
    // A previous watcher ends at its next wait once stopped.
    if (m_watcher.joinable())
        m_watcher.join();
    auto run = std::make_shared<Run>();
    run->options = m_options;
    run->reporter = m_reporter;
    m_run = run;

    auto *observer = new EventObserver([run] { run->note(BeforeSources); });
    m_observer.reset(observer);
    QCoreApplication::instance()->installEventFilter(observer);
    if (auto *dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, observer,
                         [run] { run->note(BeforeWaiting); }, Qt::DirectConnection);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, observer,
                         [run] { run->note(AfterWaiting); }, Qt::DirectConnection);
    }
    m_watcher = std::thread(&PerformanceMonitor::watch, run);
}

void PerformanceMonitor::stop()
{
    if (!m_observer)
        return;
    m_run->stopped.store(true);
    m_observer.reset(); // removes the filter and the connections
    m_run.reset();
}

void PerformanceMonitor::watch(std::shared_ptr<Run> run)
{
    int timeoutCount = 0;
    int stallTimeouts = 0; // since the last step, across reports
    for (;;) {
        if (run->semaphore.tryAcquire(1, run->options.waitMs)) {
            // Steps of a busy loop pile up; one wait accounts for all of them.
            run->semaphore.tryAcquire(run->semaphore.available());
            timeoutCount = 0;
            stallTimeouts = 0;
            continue;
        }
        if (run->stopped.load())
            return;
        const int step = run->activity.load(std::memory_order_relaxed);
        if (step != BeforeSources && step != AfterWaiting) {
            timeoutCount = 0;
            stallTimeouts = 0;
            continue;
        }
        ++stallTimeouts;
        if (++timeoutCount < run->options.timeoutsPerReport)
            continue;
        const QString report = QStringLiteral("main thread stalled for %1 ms while %2")
                                   .arg(stallTimeouts * run->options.waitMs)
                                   .arg(step == BeforeSources ? QStringLiteral("handling an event")
                                                              : QStringLiteral("just woken"));
        if (run->reporter)
            run->reporter(report);
        else
            qWarning().noquote() << QStringLiteral("------------\n%1\n------------").arg(report);
        timeoutCount = 0;
    }
}
