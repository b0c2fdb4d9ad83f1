/*
 * Runs a one-second countdown by storing a step that reports m_counter and then lowers it, and
 * that stops the timer before it calls done.
 */
#include "shell/account/SmsCodeCountdown.h"

#include "platform/widgets/TimerSource.h"

QString SmsCodeCountdown::textForSeconds(int seconds)
{
    return QStringLiteral("%1秒后重新获取").arg(seconds, 2, 10, QLatin1Char('0'));
}

SmsCodeCountdown::SmsCodeCountdown()
    : m_timer(std::make_unique<ScopedTimer>())
{
}

SmsCodeCountdown::~SmsCodeCountdown() = default;

void SmsCodeCountdown::start(int seconds, std::function<void(int)> tick, std::function<void()> done)
{
    m_timer->stop();
    m_counter = seconds;
    auto step = [this, tick = std::move(tick), done = std::move(done)] {
        if (m_counter <= 0) {
            m_timer->stop();
            if (done)
                done();
            return;
        }
        if (tick)
            tick(m_counter);
        --m_counter;
    };
    // Runs once without waiting: with 3 seconds, tick gets 3 now, then 2 and 1 a second apart, and
    // done follows one second after the 1.
    step();
    if (m_counter >= 0 && seconds > 0)
        m_timer->start(1000, true, step);
}

bool SmsCodeCountdown::isRunning() const
{
    return m_timer->isActive();
}
