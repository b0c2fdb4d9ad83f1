/*
 * Creates the Qt Multimedia implementation behind each media interface. The sound, camera, capture
 * and player objects are handed over as unique_ptr and belong to the caller, while the movie view
 * is a raw pointer owned by its Qt parent.
 */
#include "platform/media/QtMediaBackend.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include "platform/media/FirstFrameReader.h"
#include "platform/media/QtAudioCapture.h"
#include "platform/media/QtAudioPlayer.h"
#include "platform/media/QtMovieView.h"
#include "platform/media/QtSoundService.h"
#include "platform/media/QtVideoInput.h"

std::unique_ptr<SoundService> QtMediaBackend::makeSoundService()
{
    return std::make_unique<QtSoundService>();
}

std::unique_ptr<VideoInput> QtMediaBackend::makeVideoInput(qint64 minIntervalMs)
{
    return std::make_unique<QtVideoInput>(minIntervalMs);
}

std::unique_ptr<AudioCapture> QtMediaBackend::makeAudioCapture()
{
    return std::make_unique<QtAudioCapture>();
}

std::unique_ptr<AudioPlayer> QtMediaBackend::makeAudioPlayer()
{
    return std::make_unique<QtAudioPlayer>();
}

bool QtMediaBackend::hasAudioInput()
{
    // Asked anew on each call, so a microphone plugged in later is noticed.
    return !QMediaDevices::audioInputs().isEmpty();
}

MovieView *QtMediaBackend::makeMovieView(const QString &path, QWidget *parent)
{
    return new QtMovieView(path, parent);
}

void QtMediaBackend::readFirstFrame(const QString &path, int timeoutMs, bool waitForDuration, FirstFrameDone done,
                                    QObject *context)
{
    // Returns before the frame is there; the reader reports later through done, or not at all if
    // context goes first.
    FirstFrameReader::read(path, timeoutMs, waitForDuration, std::move(done), context);
}
