#pragma once

#include <QString>

#include <functional>
#include <memory>

class ScopedTimer;

// The countdown of the "获取验证码" control: the first tick at once, then one a second
// on the installed timer source (a manual one in tests), down to 1; then done.
class SmsCodeCountdown
{
public:
    // The control's text for a number of seconds left ("05秒后重新获取").
    static QString textForSeconds(int seconds);

    SmsCodeCountdown();
    ~SmsCodeCountdown();

    // Starts from the seconds given, replacing a running countdown. Zero or less ends at once.
    void start(int seconds, std::function<void(int secondsLeft)> tick, std::function<void()> done);
    bool isRunning() const;

private:
    std::unique_ptr<ScopedTimer> m_timer;
    int m_counter = 0;
};
