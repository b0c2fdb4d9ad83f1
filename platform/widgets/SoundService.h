#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// System sounds and vibration. Ids are > 0; 0 means "no sound".
class SoundService
{
public:
    static constexpr unsigned kVibrate = 4095;

    virtual ~SoundService() = default;
    // Registers a sound file; 0 when the file is missing or cannot be played.
    virtual unsigned registerSoundFile(const QString &path) = 0;
    virtual void dispose(unsigned soundId) = 0;
    // Plays a registered sound or a system sound (1004, 1009 ...); returns at once.
    virtual void play(unsigned soundId) = 0;
    virtual void vibrate() { play(kVibrate); }
};

// Keeps every registration and play, for tests.
class RecordingSoundService : public SoundService
{
public:
    unsigned registerSoundFile(const QString &path) override;
    void dispose(unsigned soundId) override;
    void play(unsigned soundId) override;

    // Played entries: the file path of a registered sound, "system:<id>" otherwise,
    // "vibrate" for vibration.
    QStringList played() const { return m_played; }
    void clear() { m_played.clear(); }
    bool refuseRegistrations = false;

private:
    std::vector<QString> m_files; // index + 1 is the id
    QStringList m_played;
};

namespace Sounds {
// Qt sound effects where an audio device exists, silence otherwise.
SoundService &service();
// The installed service itself, so that a holder of sound ids can tell when it was replaced.
std::shared_ptr<SoundService> shared();
void install(std::shared_ptr<SoundService> service);
} // namespace Sounds
