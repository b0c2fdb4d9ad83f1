#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

// Time source and one-shot timers of the IM layer, so that time-outs (the call time-out)
// can be driven by tests without waiting.
class ImClock
{
public:
    using TimerId = quint64;

    virtual ~ImClock();
    virtual qint64 nowMs() const = 0;
    // Runs the callback once on the main thread after delayMs.
    virtual TimerId startTimer(qint64 delayMs, std::function<void()> callback) = 0;
    virtual void cancelTimer(TimerId id) = 0;

    // Wall clock with event-loop timers.
    static ImClock &system();
};

// A clock that moves only when told to; due timers fire inside advance(), in time order.
class ManualImClock : public ImClock
{
public:
    explicit ManualImClock(qint64 startMs = 1700000000000);

    qint64 nowMs() const override;
    TimerId startTimer(qint64 delayMs, std::function<void()> callback) override;
    void cancelTimer(TimerId id) override;

    void advance(qint64 ms);
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Timer
    {
        qint64 dueMs;
        std::function<void()> callback;
    };
    qint64 m_now;
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
};
