/*
 * Holds the player, output and callback of the current clip. The player's existence is the playing
 * state, so both end() and release() must clear it.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/widgets/AudioPlayer.h"

class QAudioOutput;
class QMediaPlayer;

// One clip at a time through Qt's media player.
class QtAudioPlayer : public AudioPlayer
{
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;
    bool play(const QString &path, std::function<void(bool)> finished) override;
    void stop() override;
    bool isPlaying() const override { return m_player != nullptr; }

private:
    void end(bool error);
    // Deletes at once, so it must not run inside the player's signal.
    void release();

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::function<void(bool)> m_finished;
};
