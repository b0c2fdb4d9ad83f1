#include "platform/media/QtSoundService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

unsigned QtSoundService::registerSoundFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    const unsigned id = m_next++;
    // Owned by the application, so they go before Qt Multimedia's own sample cache, which is
    // torn down at exit, after this service's static storage would be.
    auto *effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(QUrl::fromLocalFile(path));
    m_effects[id] = effect;
    return id;
}

void QtSoundService::dispose(unsigned soundId)
{
    auto it = m_effects.find(soundId);
    if (it == m_effects.end())
        return;
    delete it->second.data();
    m_effects.erase(it);
}

void QtSoundService::play(unsigned soundId)
{
    auto it = m_effects.find(soundId);
    if (it != m_effects.end() && it->second && !QMediaDevices::audioOutputs().isEmpty())
        it->second->play();
}
