#pragma once

#include "platform/widgets/MediaBackend.h"

// The media backend on Qt Multimedia: what the media plug-in installs, and what test programs
// that link the backend directly install themselves.
class QtMediaBackend : public MediaBackend
{
public:
    std::unique_ptr<SoundService> makeSoundService() override;
    std::unique_ptr<VideoInput> makeVideoInput(qint64 minIntervalMs) override;
    std::unique_ptr<AudioCapture> makeAudioCapture() override;
    std::unique_ptr<AudioPlayer> makeAudioPlayer() override;
    bool hasAudioInput() override;
    MovieView *makeMovieView(const QString &path, QWidget *parent) override;
    void readFirstFrame(const QString &path, int timeoutMs, bool waitForDuration, FirstFrameDone done,
                        QObject *context) override;
};
