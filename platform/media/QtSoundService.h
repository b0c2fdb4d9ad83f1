#pragma once

#include <QPointer>

#include <map>

#include "platform/widgets/SoundService.h"

class QSoundEffect;

// Sound files played through Qt sound effects, when the machine has an audio output.
class QtSoundService : public SoundService
{
public:
    unsigned registerSoundFile(const QString &path) override;
    void dispose(unsigned soundId) override;
    void play(unsigned soundId) override;

private:
    unsigned m_next = 1;
    std::map<unsigned, QPointer<QSoundEffect>> m_effects;
};
