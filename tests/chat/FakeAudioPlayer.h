#pragma once

#include <QStringList>

#include <functional>

#include "chat/voice/AudioDevices.h"

// A player without sound: remembers the files it was given and ends a clip when told.
class FakePlayer : public AudioPlayer
{
public:
    bool play(const QString &path, std::function<void(bool)> finished) override
    {
        played << path;
        m_finished = std::move(finished);
        return true;
    }
    void stop() override { m_finished = nullptr; }
    bool isPlaying() const override { return bool(m_finished); }
    void finish()
    {
        auto done = std::move(m_finished);
        m_finished = nullptr;
        if (done)
            done(false);
    }
    QStringList played;

private:
    std::function<void(bool)> m_finished;
};
