#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the main thread goes on
// with the launch. The first text the main thread measures would otherwise wait for it (the
// largest single step before the first screen); Qt's font database is one for the process and
// locked, so that text then finds it filled or waits only for the rest. Made after the
// application object; waits for its thread when destroyed.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread m_thread;
};
