/*
 * Gives sound files numeric ids and plays them by id, with 0 meaning that registration failed. One
 * shared service sits in slot(), where Sounds reads or replaces it. The default service leaves the
 * real work to a media backend made at the first play, while the recording one only notes what it
 * was asked to play.
 */
#include "platform/widgets/SoundService.h"

#include <QFileInfo>

#include <map>

#include "platform/widgets/Media.h"

namespace {

// File ids start here, which leaves the lower numbers to system sounds.
constexpr unsigned kFirstFileId = 100000;

// The sounds of the media backend, which is loaded when the first sound plays: registering
// only notes the file.
class MediaSoundService : public SoundService
{
public:
    unsigned registerSoundFile(const QString &path) override
    {
        if (!QFileInfo(path).isFile())
            return 0;
        // Ids are not used again after dispose(), so an old id cannot play a newer sound.
        const unsigned id = m_next++;
        m_sounds[id] = Sound{path, 0};
        return id;
    }

    void dispose(unsigned soundId) override
    {
        auto it = m_sounds.find(soundId);
        if (it == m_sounds.end())
            return;
        // The backend knows only sounds that have been played, so the others have nothing to
        // release there.
        if (it->second.backendId && m_backend)
            m_backend->dispose(it->second.backendId);
        m_sounds.erase(it);
    }

    void play(unsigned soundId) override
    {
        // System sounds and vibration have no desktop counterpart worth making noise for.
        auto it = m_sounds.find(soundId);
        if (it == m_sounds.end())
            return;
        // A failure to get the backend is not remembered; the next play tries again.
        if (!m_backend) {
            MediaBackend *media = Media::backend();
            if (!media)
                return;
            m_backend = media->makeSoundService();
            if (!m_backend)
                return;
        }
        Sound &sound = it->second;
        // Each sound has two ids: ours from registration and the backend's from its first play. If
        // the backend returns 0, nothing plays and the next call registers again.
        if (!sound.backendId)
            sound.backendId = m_backend->registerSoundFile(sound.path);
        if (sound.backendId)
            m_backend->play(sound.backendId);
    }

private:
    struct Sound
    {
        QString path;
        unsigned backendId; // 0 until first played
    };
    unsigned m_next = kFirstFileId;
    std::map<unsigned, Sound> m_sounds;
    std::unique_ptr<SoundService> m_backend;
};

std::shared_ptr<SoundService> &slot()
{
    static std::shared_ptr<SoundService> service = std::make_shared<MediaSoundService>();
    return service;
}

} // namespace

unsigned RecordingSoundService::registerSoundFile(const QString &path)
{
    if (refuseRegistrations || !QFileInfo(path).isFile())
        return 0;
    m_files.push_back(path);
    // The id is the file's place in the list plus the base, so the third file gets 100002.
    return kFirstFileId + unsigned(m_files.size()) - 1;
}

void RecordingSoundService::dispose(unsigned soundId)
{
    // Clears the entry but keeps its place, because removing it would shift the ids of later
    // files.
    if (soundId >= kFirstFileId && soundId - kFirstFileId < m_files.size())
        m_files[soundId - kFirstFileId].clear();
}

void RecordingSoundService::play(unsigned soundId)
{
    if (soundId == kVibrate)
        m_played << QStringLiteral("vibrate");
    else if (soundId >= kFirstFileId && soundId - kFirstFileId < m_files.size())
        m_played << m_files[soundId - kFirstFileId];
    else
        m_played << QStringLiteral("system:%1").arg(soundId);
}

SoundService &Sounds::service()
{
    // The reference is good only until install() swaps the service; use shared() to hold on to it
    // for longer.
    return *slot();
}

std::shared_ptr<SoundService> Sounds::shared()
{
    return slot();
}

void Sounds::install(std::shared_ptr<SoundService> service)
{
    // Null puts in a fresh default service, which knows none of the ids given out before.
    slot() = service ? std::move(service) : std::make_shared<MediaSoundService>();
}
