#include "chat/MovieFirstFrame.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace {

// Plays the movie silently into a video sink until the first frame is there and the length
// is known, the player gives up, or the wait ends.
MovieFirstFrame::Info readWithPlayer(const QString &path)
{
    MovieFirstFrame::Info info;
    QMediaPlayer player;
    QVideoSink sink;
    QEventLoop loop;
    qint64 durationMs = 0;
    auto done = [&] {
        if (!info.frame.isNull() && durationMs > 0)
            loop.quit();
    };
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame &frame) {
        if (!info.frame.isNull() || !frame.isValid())
            return;
        info.frame = frame.toImage();
        player.pause();
        done();
    });
    QObject::connect(&player, &QMediaPlayer::durationChanged, &loop, [&](qint64 ms) {
        durationMs = ms;
        done();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
            loop.quit();
    });
    QTimer::singleShot(MovieFirstFrame::kWaitMs, &loop, [&] { loop.quit(); });
    player.setVideoSink(&sink);
    player.setSource(QUrl::fromLocalFile(path));
    player.play();
    if (info.frame.isNull() || durationMs <= 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    player.stop();
    if (durationMs <= 0)
        durationMs = player.duration();
    info.duration = int(std::lround(double(qMax<qint64>(0, durationMs)) / 1000.0));
    return info;
}

} // namespace

MovieFirstFrame::Reader &MovieFirstFrame::reader()
{
    static Reader instance = readWithPlayer;
    return instance;
}

MovieFirstFrame::Info MovieFirstFrame::read(const QString &path)
{
    return reader() ? reader()(path) : Info{};
}

void MovieFirstFrame::reset()
{
    reader() = readWithPlayer;
}

QString MovieFirstFrame::saveFrame(const QImage &frame, const QString &folder)
{
    if (frame.isNull() || !QDir().mkpath(folder))
        return {};
    const QString name = QStringLiteral("%1%2_first.jpg")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->bounded(100000));
    const QString path = QDir(folder).filePath(name);
    return frame.save(path, "JPG") ? path : QString();
}
