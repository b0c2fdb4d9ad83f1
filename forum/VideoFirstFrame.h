#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QMediaPlayer;
class QTimer;
class QVideoFrame;
class QVideoSink;

// The first frame of a movie file, turned upright as the track asks, for a tile's picture.
// Plays the file muted until the first frame arrives; a file that cannot be played, or no
// frame within the time allowed, gives a null image. `done` runs once, on the main thread;
// the grabber deletes itself afterwards.
class VideoFirstFrame : public QObject
{
public:
    using Done = std::function<void(const QImage &frame)>;
    static void grab(const QString &path, Done done, int timeoutMs = 5000, QObject *context = nullptr);

    // A frame as an upright image: its rotation and mirroring applied.
    static QImage uprightImage(const QVideoFrame &frame);

private:
    VideoFirstFrame(Done done, QObject *context);
    void finish(const QImage &frame);

    Done m_done;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QTimer *m_timeout = nullptr;
    bool m_finished = false;
};
