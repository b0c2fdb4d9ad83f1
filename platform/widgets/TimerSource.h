#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

// The clock and timers that hints, animations, carousels and countdowns run on. The app
// uses Qt's timers; tests install a ManualTimerSource and advance it instead of waiting.
class QObject;

class TimerSource
{
public:
    virtual ~TimerSource() = default;
    virtual qint64 nowMs() const = 0;
    // Runs fn after intervalMs, and every intervalMs after that when repeating. Returns an id > 0.
    virtual int start(int intervalMs, bool repeating, std::function<void()> fn) = 0;
    virtual void stop(int id) = 0;
    virtual bool isActive(int id) const = 0;
};

// Time moves only when advance() is called; due timers fire in time order.
class ManualTimerSource : public TimerSource
{
public:
    qint64 nowMs() const override { return m_now; }
    int start(int intervalMs, bool repeating, std::function<void()> fn) override;
    void stop(int id) override;
    bool isActive(int id) const override;

    void advance(qint64 ms);
    int activeCount() const { return int(m_timers.size()); }

private:
    struct Entry
    {
        qint64 due;
        int interval;
        bool repeating;
        std::function<void()> fn;
    };
    qint64 m_now = 0;
    int m_nextId = 1;
    std::map<int, Entry> m_timers;
};

namespace Timers {
std::shared_ptr<TimerSource> current();
// nullptr restores Qt's timers.
void install(std::shared_ptr<TimerSource> source);
qint64 nowMs();
// Runs fn once after ms on the current source, unless the guard object is gone by then.
void after(QObject *guard, int ms, std::function<void()> fn);
} // namespace Timers

// Owns one timer: it stops when this goes away, so a callback never outlives its owner.
class ScopedTimer
{
public:
    ScopedTimer() = default;
    ~ScopedTimer() { stop(); }
    ScopedTimer(const ScopedTimer &) = delete;
    ScopedTimer &operator=(const ScopedTimer &) = delete;

    void start(int intervalMs, bool repeating, std::function<void()> fn);
    void stop();
    bool isActive() const;

private:
    std::weak_ptr<TimerSource> m_source;
    int m_id = 0;
};
