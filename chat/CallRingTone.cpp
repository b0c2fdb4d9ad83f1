/*
 * Plays a sound from a repeating timer; the timer being active is the whole ringing state, and the
 * sound id is kept between rings.
 */
#include "chat/CallRingTone.h"

#include "platform/widgets/Resources.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/TimerSource.h"

CallRingTone::CallRingTone()
    : m_timer(std::make_unique<ScopedTimer>())
{
}

CallRingTone::~CallRingTone() = default;

void CallRingTone::begin()
{
    stop();
    ring();
    m_timer->start(kRepeatMs, true, [this] { ring(); });
}

void CallRingTone::stop()
{
    m_timer->stop();
}

bool CallRingTone::isRinging() const
{
    return m_timer->isActive();
}

void CallRingTone::ring()
{
    SoundService &sounds = Sounds::service();
    // The id is tied to the service that gave it, so a changed service means registering again; an
    // id of 0 is retried at the next ring.
    if (m_soundId == 0 || &sounds != m_service) {
        m_service = &sounds;
        m_soundId = sounds.registerSoundFile(Resources::path(QStringLiteral("music.bundle/callRing.wav")));
    }
    if (m_soundId != 0)
        sounds.play(m_soundId);
}
