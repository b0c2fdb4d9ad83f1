/*
 * Runs delayed and repeating callbacks on one replaceable, shared source, driven either by Qt
 * timers or by a clock moved by hand. ScopedTimer and Timers::after() start their timers on
 * whichever source is installed at that moment, and a ScopedTimer remembers that source, so later
 * installs don't redirect its stop().
 */
#include "platform/widgets/TimerSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

class QtTimerSource : public TimerSource
{
public:
    QtTimerSource() { m_clock.start(); }
    ~QtTimerSource() override { qDeleteAll(m_timers); }

    qint64 nowMs() const override { return m_clock.elapsed(); }

    int start(int intervalMs, bool repeating, std::function<void()> fn) override
    {
        const int id = m_nextId++;
        auto *timer = new QTimer;
        timer->setSingleShot(!repeating);
        timer->setInterval(qMax(0, intervalMs));
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, fn = std::move(fn)] {
            auto keep = fn; // the timer may be stopped (and deleted) from inside fn
            // Dropping the id before the callback runs means isActive() is already false inside
            // it, and the callback can start a new timer freely.
            if (!repeating)
                stop(id);
            keep();
        });
        m_timers.insert(id, timer);
        timer->start();
        return id;
    }

    void stop(int id) override
    {
        // take() forgets the id at once, so a second stop() does nothing and the destructor can't
        // delete the timer again. deleteLater() is needed because the timer may be the one now
        // firing.
        if (QTimer *timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

    bool isActive(int id) const override { return m_timers.contains(id); }

private:
    QElapsedTimer m_clock;
    int m_nextId = 1;
    QHash<int, QTimer *> m_timers;
};

std::shared_ptr<TimerSource> &slot()
{
    static std::shared_ptr<TimerSource> source = std::make_shared<QtTimerSource>();
    return source;
}

} // namespace

int ManualTimerSource::start(int intervalMs, bool repeating, std::function<void()> fn)
{
    const int id = m_nextId++;
    // A repeating interval is at least 1, otherwise the entry would stay due forever and advance()
    // would never finish.
    m_timers[id] = Entry{m_now + qMax(0, intervalMs), qMax(repeating ? 1 : 0, intervalMs), repeating, std::move(fn)};
    return id;
}

void ManualTimerSource::stop(int id)
{
    m_timers.erase(id);
}

bool ManualTimerSource::isActive(int id) const
{
    return m_timers.count(id) > 0;
}

void ManualTimerSource::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // The strict comparison lets the lowest id win when two are due together.
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        m_now = qMax(m_now, next->second.due);
        // The entry is copied, then rescheduled or erased before the call, because fn may start or
        // stop timers, itself included. A 100 ms repeating timer under advance(250) fires at 100
        // and 200 and is next due at 300.
        auto fn = next->second.fn;
        if (next->second.repeating)
            next->second.due += next->second.interval;
        else
            m_timers.erase(next);
        fn();
    }
    m_now = target;
}

std::shared_ptr<TimerSource> Timers::current()
{
    return slot();
}

void Timers::install(std::shared_ptr<TimerSource> source)
{
    slot() = source ? std::move(source) : std::make_shared<QtTimerSource>();
}

qint64 Timers::nowMs()
{
    return slot()->nowMs();
}

void Timers::after(QObject *guard, int ms, std::function<void()> fn)
{
    QPointer<QObject> alive(guard);
    // Separates "no guard given" from "guard destroyed", as the QPointer is null in both cases.
    const bool guarded = guard != nullptr;
    auto timer = std::make_shared<ScopedTimer>();
    timer->start(ms, false, [alive, guarded, fn = std::move(fn), timer]() mutable {
        auto keep = std::move(timer); // the timer lives until it has fired
        if (!guarded || alive)
            fn();
    });
}

void ScopedTimer::start(int intervalMs, bool repeating, std::function<void()> fn)
{
    stop();
    auto source = Timers::current();
    m_source = source;
    m_id = source->start(intervalMs, repeating, std::move(fn));
}

void ScopedTimer::stop()
{
    if (auto source = m_source.lock(); source && m_id)
        source->stop(m_id);
    m_id = 0;
    m_source.reset();
}

bool ScopedTimer::isActive() const
{
    auto source = m_source.lock();
    return source && m_id && source->isActive(m_id);
}
