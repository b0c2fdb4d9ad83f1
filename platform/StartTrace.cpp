/*
 * Prints timeline marks on stderr when the environment variable is 1, which is read once and
 * cached. markOnce() filters repeated names and hands the first on to mark(), which writes the
 * line and, where the callgrind header was found at build time, asks for a dump as well.
 */
#include "platform/StartTrace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define EXH_CALLGRIND_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define EXH_CALLGRIND_DUMP(name) ((void)(name))
#endif

namespace {

bool readEnabled()
{
    return qEnvironmentVariableIntValue("EXH_START_TRACE") == 1;
}

long long microseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // Whole microseconds: 2 s and 345678 ns give 2000345.
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

std::mutex &onceLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

bool StartTrace::enabled()
{
    static const bool on = readEnabled();
    return on;
}

void StartTrace::mark(const char *name)
{
    if (!enabled())
        return;
    // The first mark comes from main(); another thread's CPU time would not compare with it.
    static const std::thread::id mainThread = std::this_thread::get_id();
    if (std::this_thread::get_id() == mainThread)
        std::fprintf(stderr, "start-trace %s %lld %lld\n", name, microseconds(CLOCK_MONOTONIC),
                     microseconds(CLOCK_THREAD_CPUTIME_ID));
    else
        std::fprintf(stderr, "start-trace %s %lld\n", name, microseconds(CLOCK_MONOTONIC));
    std::fflush(stderr);
    EXH_CALLGRIND_DUMP(name);
}

void StartTrace::markOnce(const char *name)
{
    if (!enabled())
        return;
    static std::set<std::string> seen;
    {
        // The lock guards just the set and is released before printing; a second caller with the
        // same name returns even if the first has not printed yet.
        std::lock_guard lock(onceLock());
        if (!seen.insert(name).second)
            return;
    }
    mark(name);
}
