/*
 * Limits how often new messages make themselves heard: one stored time decides both the direct
 * sound and vibration and whether a notification may sound.
 */
#include "shell/NewMessageRinger.h"

#include <QLoggingCategory>

#include "chat/voice/IMCDDeviceManager.h"
#include "core/util/Clock.h"

Q_LOGGING_CATEGORY(lcRinger, "exh.ringer")

NewMessageRinger::NewMessageRinger(const Clock *clock)
    : m_clock(clock)
{
}

QDateTime NewMessageRinger::now() const
{
    // The clock is borrowed, not owned, so one passed in must outlive its use here.
    return (m_clock ? *m_clock : Clock::system()).now();
}

bool NewMessageRinger::takeSoundSlot()
{
    const QDateTime current = now();
    // After a sound at 0 ms, 2999 is refused and 3000 passes; the first request passes.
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
    IMCDDeviceManager &device = IMCDDeviceManager::sharedInstance();
    device.playNewMessageSound();
    device.playVibration();
}
