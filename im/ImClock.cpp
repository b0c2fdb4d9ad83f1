/*
 * Supplies the current time and one-shot timers in two forms: one over the system clock and Qt's
 * event loop, and one whose time moves only through advance. Both keep pending timers in a map by
 * id and drop an entry before running its callback, so cancelling a timer from its own callback
 * does nothing.
 */
#include "im/ImClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace {

class SystemImClock : public ImClock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    TimerId startTimer(qint64 delayMs, std::function<void()> callback) override
    {
        const TimerId id = m_nextId++;
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)] {
            m_timers.erase(id);
            // A plain delete would destroy this lambda, and the callback it holds, while it is
            // still running.
            timer->deleteLater();
            callback();
        });
        m_timers[id] = timer;
        // The interval is an int: a negative delay becomes 0, and one above about 24.8 days is cut
        // to that.
        timer->start(int(qBound(qint64(0), delayMs, qint64(std::numeric_limits<int>::max()))));
        return id;
    }

    void cancelTimer(TimerId id) override
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        // Null once the application, which is the timer's parent, has deleted it.
        if (it->second) {
            it->second->stop();
            it->second->deleteLater();
        }
        m_timers.erase(it);
    }

private:
    TimerId m_nextId = 1;
    std::map<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace

ImClock::~ImClock() = default;

ImClock &ImClock::system()
{
    static SystemImClock clock;
    return clock;
}

ManualImClock::ManualImClock(qint64 startMs)
    : m_now(startMs)
{
}

qint64 ManualImClock::nowMs() const
{
    return m_now;
}

ImClock::TimerId ManualImClock::startTimer(qint64 delayMs, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    m_timers[id] = {m_now + qMax<qint64>(0, delayMs), std::move(callback)};
    return id;
}

void ManualImClock::cancelTimer(TimerId id)
{
    m_timers.erase(id);
}

void ManualImClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        // Earliest due timer; ties go by start order (the id).
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.dueMs <= target && (next == m_timers.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // Time moves to the due moment first, so a timer started in the callback counts from
        // there. If a callback due at 10 starts itself again with a delay of 10, advance(25) from
        // 0 runs it at 10 and 20 and leaves the next due at 30.
        m_now = next->second.dueMs;
        auto callback = std::move(next->second.callback);
        m_timers.erase(next);
        callback();
    }
    m_now = target;
}
