#pragma once

#include <QObject>

#include "platform/widgets/MediaBackend.h"

class QMediaPlayer;
class QTimer;
class QVideoFrame;
class QVideoSink;

// Plays a movie muted into a video sink until its first frame (and, when asked, its length)
// is there, the player gives up, or the time is up; then reports once and deletes itself.
// A child of the context it was given, so it goes (without a report) when that goes.
class FirstFrameReader : public QObject
{
public:
    static void read(const QString &path, int timeoutMs, bool waitForDuration, MediaBackend::FirstFrameDone done,
                     QObject *context);

    // A frame as an upright image: its rotation and mirroring applied.
    static QImage uprightImage(const QVideoFrame &frame);

private:
    FirstFrameReader(bool waitForDuration, MediaBackend::FirstFrameDone done, QObject *context);
    void frameArrived(const QVideoFrame &frame);
    void durationKnown(qint64 ms);
    void finish();

    MediaBackend::FirstFrameDone m_done;
    MediaBackend::FirstFrame m_result;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QTimer *m_timeout = nullptr;
    bool m_waitForDuration = false;
    bool m_finished = false;
};
