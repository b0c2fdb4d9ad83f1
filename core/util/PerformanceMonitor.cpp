/*
 * Detects a stuck main loop by having it signal a semaphore at each step while a second thread
 * waits on that semaphore with a timeout. start() creates a Run, hooks an event filter and the
 * dispatcher's signals to it, and launches watch(), which counts timeouts and builds the reports.
 * Run is held by shared pointer from the monitor, the hooks and the watcher, so it outlives
 * whichever of them ends first. With glibc, the watcher also signals the stuck thread to record
 * its own stack.
 */
#include "core/util/PerformanceMonitor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QObject>
#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__GLIBC__)
#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#define EXH_MAIN_STACK 1
#endif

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
    // Installed on the application object, so it runs before the receiver handles the event. It
    // passes on the base class's result, which lets the event through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_onEvent();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEvent;
};

#ifdef EXH_MAIN_STACK
// The stalled thread's stack, taken by a signal that the thread handles itself.
namespace stack {
constexpr int kMaxFrames = 64;
// Static storage, because the signal handler writes here and must not allocate.
void *g_frames[kMaxFrames];
// -1 means that the handler has not answered yet; any other value is the number of frames
// recorded.
std::atomic<int> g_count{-1};

int signalNumber()
{
    // A function rather than a constant, since glibc works out SIGRTMIN at run time.
    return SIGRTMIN + 5;
}

void onSignal(int)
{
    // The count is stored after the frames are written, and the release order pairs with the
    // acquire load in capture(), so a reader that sees the count also sees the frames.
    g_count.store(backtrace(g_frames, kMaxFrames), std::memory_order_release);
}

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void *warm[1];
        backtrace(warm, 1); // loads the unwinder now, not inside the handler
        struct sigaction action = {};
        action.sa_handler = onSignal;
        // Most system calls interrupted by the signal resume instead of failing with EINTR, so
        // taking a stack disturbs the main thread less.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber(), &action, nullptr);
    });
}

QString frameText(const char *symbol)
{
    // "binary(mangled+0x12) [0x...]": demangle the name between "(" and "+".
    QString line = QString::fromLocal8Bit(symbol);
    const char *open = std::strchr(symbol, '(');
    const char *plus = open ? std::strchr(open, '+') : nullptr;
    if (open && plus && plus > open + 1) {
        // The demangler needs a terminated string, so the name is copied out of the middle of the
        // symbol.
        const std::string mangled(open + 1, plus);
        int status = 0;
        char *name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
        // Names that do not demangle, such as those of plain C functions, keep the raw line alone.
        if (status == 0 && name)
            line = QString::fromLocal8Bit(name) + QStringLiteral("  ") + line;
        std::free(name);
    }
    return line;
}

QString capture(pthread_t thread)
{
    // The frame buffer and the count are shared by the whole process, so two captures must not
    // overlap.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    // Has to be reset before the signal is sent; otherwise the count of the previous capture would
    // pass for an answer.
    g_count.store(-1);
    if (pthread_kill(thread, signalNumber()) != 0)
        return QString();
    for (int waited = 0; g_count.load(std::memory_order_acquire) < 0; ++waited) {
        // Gives up after 200 sleeps of at least 1 ms, so a thread that cannot take the signal does
        // not hold the watcher forever.
        if (waited >= 200)
            return QStringLiteral("(no stack: the thread did not answer)");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int count = g_count.load(std::memory_order_acquire);
    char **symbols = backtrace_symbols(g_frames, count);
    QStringList lines;
    // The first frames are the handler and the signal trampoline.
    for (int i = 2; symbols && i < count; ++i)
        lines.append(QStringLiteral("%1  %2").arg(i - 2, 2).arg(frameText(symbols[i])));
    // backtrace_symbols returns one allocated block for the array and its strings, so a single
    // free releases everything.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}
} // namespace stack
#endif

} // namespace

struct PerformanceMonitor::Run
{
    QSemaphore semaphore;
    // Starts as just woken, so a stall that comes before the first observed step is still counted.
    std::atomic<int> activity{AfterWaiting};
    std::atomic<bool> stopped{false};
    Options options;
    Reporter reporter;
#ifdef EXH_MAIN_STACK
    pthread_t mainThread{};
#endif

    void note(int step)
    {
        // The step is stored before the semaphore is released, so the watcher is woken for a step
        // that is already on record.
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
    // stop() must come first, as the watcher leaves its loop only once the flag is set. The join
    // is needed because destroying a joinable std::thread ends the program.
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
    // Options and reporter are copied into the run, so a later setReporter() takes effect at the
    // next start.
    run->reporter = m_reporter;
#ifdef EXH_MAIN_STACK
    run->mainThread = pthread_self();
    stack::install();
#endif
    m_run = run;

    auto *observer = new EventObserver([run] { run->note(BeforeSources); });
    m_observer.reset(observer);
    QCoreApplication::instance()->installEventFilter(observer);
    if (auto *dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        // A direct connection runs the note at the moment of the signal; a queued one would wait
        // for the very loop being timed. The observer is the context object, so deleting it also
        // cuts these connections.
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
    // The semaphore is not released here, so the watcher sees the flag when its current wait times
    // out, and this call does not block for it.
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
        // A loop about to sleep is idle rather than stalled, however long it stays silent.
        if (step != BeforeSources && step != AfterWaiting) {
            timeoutCount = 0;
            stallTimeouts = 0;
            continue;
        }
        // Two counters run side by side: timeoutCount restarts after each report and sets the
        // pace, while stallTimeouts keeps the total. With waits of 50 ms and five per report, the
        // messages say 250 ms, then 500 ms.
        ++stallTimeouts;
        if (++timeoutCount < run->options.timeoutsPerReport)
            continue;
        QString report = QStringLiteral("main thread stalled for %1 ms while %2")
                             .arg(stallTimeouts * run->options.waitMs)
                             .arg(step == BeforeSources ? QStringLiteral("handling an event")
                                                        : QStringLiteral("just woken"));
#ifdef EXH_MAIN_STACK
        report += QStringLiteral("\nmain thread:\n") + stack::capture(run->mainThread);
#endif
        if (run->reporter)
            run->reporter(report);
        else
            qWarning().noquote() << QStringLiteral("------------\n%1\n------------").arg(report);
        timeoutCount = 0;
    }
}
