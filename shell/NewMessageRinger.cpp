#include "shell/NewMessageRinger.h"

#include <QLoggingCategory>

#include "core/util/Clock.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/SoundService.h"

Q_LOGGING_CATEGORY(lcRinger, "exh.ringer")

NewMessageRinger::NewMessageRinger(const Clock *clock)
    : m_clock(clock)
{
}

QDateTime NewMessageRinger::now() const
{
    return (m_clock ? *m_clock : Clock::system()).now();
}

bool NewMessageRinger::takeSoundSlot()
{
    const QDateTime current = now();
    if (m_last && m_last->msecsTo(current) < kQuietMs) {
        qCInfo(lcRinger).noquote() << QStringLiteral("skip ringing & vibration %1, %2")
                                          .arg(current.toString(Qt::ISODateWithMs), m_last->toString(Qt::ISODateWithMs));
        return false;
    }
    m_last = current;
    return true;
}

void NewMessageRinger::playSoundAndVibration()
{
    if (!takeSoundSlot())
        return;
    SoundService &sounds = Sounds::service();
    if (!m_soundRegistered) {
        m_soundRegistered = true;
        const QString path = Resources::path(soundName());
        m_soundId = path.isEmpty() ? 0 : sounds.registerSoundFile(path);
    }
    // Without the app's own sound file the system's new-mail sound stands in.
    sounds.play(m_soundId ? m_soundId : kSystemNewMailSound);
    sounds.vibrate();
}
