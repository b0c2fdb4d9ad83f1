#pragma once

#include <QImage>
#include <QtGlobal>

#include <functional>
#include <memory>

class AudioCapture;
class AudioPlayer;
class MovieView;
class QObject;
class QString;
class QWidget;
class SoundService;
class VideoInput;

// Everything that plays, records or films, behind one interface: the implementation on Qt
// Multimedia is a plug-in (see Media), so that the app does not load Qt Multimedia at start.
class MediaBackend
{
public:
    // What a movie shows of itself.
    struct FirstFrame
    {
        QImage frame;        // upright; null when none arrived (no decoder, a broken file)
        qint64 durationMs = 0; // 0 when unknown
    };
    using FirstFrameDone = std::function<void(const FirstFrame &result)>;

    virtual ~MediaBackend() = default;

    virtual std::unique_ptr<SoundService> makeSoundService() = 0;
    virtual std::unique_ptr<VideoInput> makeVideoInput(qint64 minIntervalMs) = 0;
    virtual std::unique_ptr<AudioCapture> makeAudioCapture() = 0;
    virtual std::unique_ptr<AudioPlayer> makeAudioPlayer() = 0;
    virtual bool hasAudioInput() = 0;
    virtual MovieView *makeMovieView(const QString &path, QWidget *parent) = 0;
    // Plays the movie muted until its first frame is there (and, when asked, its length is
    // known), the file turns out unplayable, or the time is up. `done` runs once, later, on
    // the main thread; not at all when `context` goes first.
    virtual void readFirstFrame(const QString &path, int timeoutMs, bool waitForDuration, FirstFrameDone done,
                                QObject *context) = 0;
};
