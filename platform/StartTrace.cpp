#include "platform/StartTrace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

bool readEnabled()
{
    return qEnvironmentVariableIntValue("EXH_START_TRACE") == 1;
}

long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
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
    std::fprintf(stderr, "start-trace %s %lld\n", name, monotonicMicroseconds());
    std::fflush(stderr);
}

void StartTrace::markOnce(const char *name)
{
    if (!enabled())
        return;
    static std::set<std::string> seen;
    {
        std::lock_guard lock(onceLock());
        if (!seen.insert(name).second)
            return;
    }
    mark(name);
}
