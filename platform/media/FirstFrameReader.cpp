/*
 * Plays a local file until its first usable frame, and on request its duration, is known, then
 * reports both once. read() builds a reader that owns its player, sink and timer; their signals
 * feed frameArrived() and durationKnown(), and success, error, end of media and timeout all go
 * through finish(). It hands over whatever was gathered, so the image may be null. The reader is a
 * child of the context: if that is destroyed first, the callback is not called.
 */
#include "platform/media/FirstFrameReader.h"

#include <QMediaPlayer>
#include <QTimer>
#include <QTransform>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

FirstFrameReader::FirstFrameReader(bool waitForDuration, MediaBackend::FirstFrameDone done, QObject *context)
    : QObject(context)
    , m_done(std::move(done))
    , m_waitForDuration(waitForDuration)
{
}

void FirstFrameReader::read(const QString &path, int timeoutMs, bool waitForDuration, MediaBackend::FirstFrameDone done,
                            QObject *context)
{
    auto *reader = new FirstFrameReader(waitForDuration, std::move(done), context);
    reader->m_player = new QMediaPlayer(reader);
    reader->m_sink = new QVideoSink(reader);
    reader->m_timeout = new QTimer(reader);
    reader->m_timeout->setSingleShot(true);
    connect(reader->m_timeout, &QTimer::timeout, reader, [reader] { reader->finish(); });
    connect(reader->m_sink, &QVideoSink::videoFrameChanged, reader,
            [reader](const QVideoFrame &frame) { reader->frameArrived(frame); });
    connect(reader->m_player, &QMediaPlayer::durationChanged, reader, [reader](qint64 ms) { reader->durationKnown(ms); });
    connect(reader->m_player, &QMediaPlayer::errorOccurred, reader, [reader] { reader->finish(); });
    connect(reader->m_player, &QMediaPlayer::mediaStatusChanged, reader, [reader](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
            reader->finish();
    });
    reader->m_player->setVideoSink(reader->m_sink);
    reader->m_player->setSource(QUrl::fromLocalFile(path));
    // Bounds the whole read, even if the player reports nothing.
    reader->m_timeout->start(timeoutMs);
    reader->m_player->play();
}

QImage FirstFrameReader::uprightImage(const QVideoFrame &frame)
{
    QImage image = frame.toImage();
    if (image.isNull())
        return image;
    const int angle = int(frame.rotationAngle());
    if (angle != 0)
        image = image.transformed(QTransform().rotate(angle));
    // Done after the turn, as the order matters: a left-right flip before a 90 degree turn would
    // end up top-bottom.
    if (frame.mirrored())
        image = image.mirrored(true, false);
    return image;
}

void FirstFrameReader::frameArrived(const QVideoFrame &frame)
{
    // Once a frame has become an image, later ones are ignored; one that fails to convert leaves
    // the reader waiting for the next.
    if (m_finished || !m_result.frame.isNull() || !frame.isValid())
        return;
    m_result.frame = uprightImage(frame);
    if (m_result.frame.isNull())
        return;
    // With a duration still to come the picture is kept and the player paused; durationKnown() or
    // the timeout can then end the wait.
    if (!m_waitForDuration || m_result.durationMs > 0)
        finish();
    else
        m_player->pause();
}

void FirstFrameReader::durationKnown(qint64 ms)
{
    m_result.durationMs = ms;
    if (m_waitForDuration && ms > 0 && !m_result.frame.isNull())
        finish();
}

void FirstFrameReader::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeout->stop();
    if (m_result.durationMs <= 0)
        m_result.durationMs = qMax<qint64>(0, m_player->duration());
    // Stopping the player may report again; those reports find the reader finished.
    m_player->stop();
    // Taken out of the reader first, because the callback may delete the context and the reader
    // with it.
    const MediaBackend::FirstFrameDone done = std::move(m_done);
    const MediaBackend::FirstFrame result = m_result;
    // Deferred, since this may run inside a signal of the player or sink that the reader owns.
    deleteLater();
    if (done)
        done(result);
}
