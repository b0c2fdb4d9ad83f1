#include "forum/VideoFirstFrame.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

VideoFirstFrame::VideoFirstFrame(Done done, QObject *context)
    : QObject(context)
    , m_done(std::move(done))
{
}

void VideoFirstFrame::grab(const QString &path, Done done, int timeoutMs, QObject *context)
{
    auto *grabber = new VideoFirstFrame(std::move(done), context);
    grabber->m_player = new QMediaPlayer(grabber);
    grabber->m_sink = new QVideoSink(grabber);
    grabber->m_timeout = new QTimer(grabber);
    grabber->m_timeout->setSingleShot(true);
    connect(grabber->m_timeout, &QTimer::timeout, grabber, [grabber] { grabber->finish({}); });
    connect(grabber->m_sink, &QVideoSink::videoFrameChanged, grabber, [grabber](const QVideoFrame &frame) {
        if (frame.isValid())
            grabber->finish(uprightImage(frame));
    });
    connect(grabber->m_player, &QMediaPlayer::errorOccurred, grabber, [grabber] { grabber->finish({}); });
    connect(grabber->m_player, &QMediaPlayer::mediaStatusChanged, grabber, [grabber](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
            grabber->finish({});
    });
    grabber->m_player->setVideoOutput(grabber->m_sink);
    grabber->m_player->setSource(QUrl::fromLocalFile(path));
    grabber->m_timeout->start(timeoutMs);
    grabber->m_player->play();
}

QImage VideoFirstFrame::uprightImage(const QVideoFrame &frame)
{
    QImage image = frame.toImage();
    if (image.isNull())
        return image;
    const int angle = int(frame.rotationAngle());
    if (angle != 0)
        image = image.transformed(QTransform().rotate(angle));
    if (frame.mirrored())
        image = image.mirrored(true, false);
    return image;
}

void VideoFirstFrame::finish(const QImage &frame)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeout->stop();
    // Stopping the player may report again; those reports find the grabber finished.
    m_player->stop();
    const Done done = std::move(m_done);
    deleteLater();
    if (done)
        done(frame);
}
