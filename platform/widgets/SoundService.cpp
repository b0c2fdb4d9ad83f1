#include "platform/widgets/SoundService.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <map>

namespace {

constexpr unsigned kFirstFileId = 100000;

class QtSoundService : public SoundService
{
public:
    unsigned registerSoundFile(const QString &path) override
    {
        if (!QFileInfo(path).isFile())
            return 0;
        const unsigned id = m_next++;
        // Owned by the application, so they go before Qt Multimedia's own sample cache,
        // which is torn down at exit, after this service's static storage would be.
        auto *effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects[id] = effect;
        return id;
    }

    void dispose(unsigned soundId) override
    {
        auto it = m_effects.find(soundId);
        if (it == m_effects.end())
            return;
        delete it->second.data();
        m_effects.erase(it);
    }

    void play(unsigned soundId) override
    {
        // System sounds and vibration have no desktop counterpart worth making noise for.
        auto it = m_effects.find(soundId);
        if (it != m_effects.end() && it->second && !QMediaDevices::audioOutputs().isEmpty())
            it->second->play();
    }

private:
    unsigned m_next = kFirstFileId;
    std::map<unsigned, QPointer<QSoundEffect>> m_effects;
};

std::shared_ptr<SoundService> &slot()
{
    static std::shared_ptr<SoundService> service = std::make_shared<QtSoundService>();
    return service;
}

} // namespace

unsigned RecordingSoundService::registerSoundFile(const QString &path)
{
    if (refuseRegistrations || !QFileInfo(path).isFile())
        return 0;
    m_files.push_back(path);
    return kFirstFileId + unsigned(m_files.size()) - 1;
}

void RecordingSoundService::dispose(unsigned soundId)
{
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
    return *slot();
}

std::shared_ptr<SoundService> Sounds::shared()
{
    return slot();
}

void Sounds::install(std::shared_ptr<SoundService> service)
{
    slot() = service ? std::move(service) : std::make_shared<QtSoundService>();
}
