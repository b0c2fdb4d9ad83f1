#include "support/TestRunner.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/UserDefaults.h"

namespace {
// Widgets a test leaves to deleteLater (closed screens, hints fading out) go when the test
// ends, as an application's event loop would take them; otherwise they outlive the program's
// objects and the leak checker reports them.
class DeferredDeleteFlush : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A movie player's GStreamer pipeline runs in threads of GStreamer's task pool, which keeps
// them, idle, to the program's exit. Qt gives each such thread its own thread data when the
// thread first calls into Qt and frees it when the thread ends; a thread still alive at the
// exit holds it in thread-local storage, which the leak checker does not scan, so it would
// be reported as a leak inside Qt. Once the players are gone, stop the pool's threads
// (GStreamer's own clean-up for test suites) and wait for them to end. Looked up at run time:
// only programs that played a movie have GStreamer loaded, and no test links it.
void endGStreamerThreads()
{
    void *gst = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gst)
        return;
    // Threads a pool lets go end rather than wait for another pool.
    if (auto keepUnused = reinterpret_cast<void (*)(int)>(dlsym(gst, "g_thread_pool_set_max_unused_threads")))
        keepUnused(0);
    // Waits until every task is stopped and lets the pools' threads go.
    if (auto cleanupAll = reinterpret_cast<void (*)()>(dlsym(gst, "gst_task_cleanup_all")))
        cleanupAll();
    dlclose(gst);
    // The threads end on their own a moment later; nothing can join them, so wait until
    // their number has stayed the same for a while (a few milliseconds as a rule).
    QDeadlineTimer deadline(2000);
    int count = threadCount();
    QDeadlineTimer still(200);
    while (!still.hasExpired() && !deadline.hasExpired()) {
        QThread::msleep(5);
        const int now = threadCount();
        if (now != count) {
            count = now;
            still.setRemainingTime(200);
        }
    }
}
} // namespace

int runAllTests(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("exhibition-tests"));

    // Stored values of a test run never touch the user's own.
    QTemporaryDir defaultsDir;
    UserDefaults::useFile(defaultsDir.filePath(QStringLiteral("defaults.ini")));

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeleteFlush);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    endGStreamerThreads();
    return result;
}
