/*
 * Supplies the time either from the system or from a value held in a test clock.
 */
#include "core/util/Clock.h"

namespace {
class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

TestClock::TestClock(const QDateTime &now, const QTimeZone &zone)
    : m_now(now)
    , m_zone(zone)
{
}

QDateTime TestClock::now() const
{
    // Same instant, other wall time: 12:00 UTC reads as 20:00 in a UTC+8 zone.
    return m_now.toTimeZone(m_zone);
}

QTimeZone TestClock::timeZone() const
{
    return m_zone;
}
