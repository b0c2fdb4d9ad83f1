#pragma once

#include <memory>

class ScopedTimer;
class SoundService;

// The ring tone of an incoming call while it waits to be answered: the resource sound
// "music.bundle/callRing.wav" (a one-second double ring) played through the sound service
// at once and then every three seconds, until stopped.
class CallRingTone
{
public:
    static constexpr int kRepeatMs = 3000;

    CallRingTone();
    ~CallRingTone();

    // Stops any ring in progress and starts again.
    void begin();
    void stop();
    bool isRinging() const;

private:
    void ring();

    std::unique_ptr<ScopedTimer> m_timer;
    SoundService *m_service = nullptr;
    unsigned m_soundId = 0;
};
