#pragma once

#include <QDateTime>
#include <QTimeZone>

// Where "now" and the device's time zone come from, so that date texts, countdowns and
// carousels can be driven by a settable clock in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual QTimeZone timeZone() const = 0;

    // The real clock in the system's time zone.
    static const Clock &system();
};

// A clock that stands still until it is set or advanced.
class TestClock : public Clock
{
public:
    explicit TestClock(const QDateTime &now = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()),
                       const QTimeZone &zone = QTimeZone::utc());

    QDateTime now() const override;
    QTimeZone timeZone() const override;

    void setNow(const QDateTime &now) { m_now = now; }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
    QTimeZone m_zone;
};
