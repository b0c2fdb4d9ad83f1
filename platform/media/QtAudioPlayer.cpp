/*
 * Plays a local file and reports its end through a callback. play() replaces any clip in progress.
 * A clip that ends by itself goes through end(), which reports, while stop() drops the callback
 * first and so stays silent.
 */
#include "platform/media/QtAudioPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

QtAudioPlayer::QtAudioPlayer() = default;

QtAudioPlayer::~QtAudioPlayer()
{
    stop();
}

bool QtAudioPlayer::play(const QString &path, std::function<void(bool)> finished)
{
    stop();
    // The previous clip is already stopped here, and the new callback is dropped uncalled.
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    m_player = std::make_unique<QMediaPlayer>();
    m_output = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_output.get());
    m_finished = std::move(finished);
    QMediaPlayer *player = m_player.get();
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            end(false);
        else if (status == QMediaPlayer::InvalidMedia)
            end(true);
    });
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
    return true;
}

void QtAudioPlayer::stop()
{
    m_finished = nullptr;
    if (m_player)
        m_player->stop();
    release();
}

void QtAudioPlayer::end(bool error)
{
    auto finished = std::move(m_finished);
    // A moved-from std::function has no guaranteed value, so it is emptied explicitly.
    m_finished = nullptr;
    // The player is still inside its own signal: it goes after the call returns.
    if (m_player)
        m_player.release()->deleteLater();
    if (m_output)
        m_output.release()->deleteLater();
    // Called last, when isPlaying() is already false, so the callback may start another clip with
    // play().
    if (finished)
        finished(error);
}

void QtAudioPlayer::release()
{
    m_player.reset();
    m_output.reset();
}
