#pragma once

#include <QDateTime>

#include <optional>

class Clock;

// The new-message sound and vibration, at most once every 3 seconds.
class NewMessageRinger
{
public:
    static constexpr qint64 kQuietMs = 3000;

    explicit NewMessageRinger(const Clock *clock = nullptr);
    void setClock(const Clock *clock) { m_clock = clock; }

    // True, and the sound counted as played now, when the last one lies 3 seconds or more
    // back; false (logged, nothing changed) otherwise.
    bool takeSoundSlot();
    // Sound and vibration, through the chat's device manager, when a slot is free.
    void playSoundAndVibration();
    std::optional<QDateTime> lastPlaySoundDate() const { return m_last; }

private:
    QDateTime now() const;

    const Clock *m_clock = nullptr;
    std::optional<QDateTime> m_last;
};
