/*
 * Turns the player's asynchronous first-frame callback into a blocking read, and stores frames as
 * JPEG files. Calls to read go through the replaceable function held by reader(), which reset()
 * points back at the player.
 */
#include "chat/MovieFirstFrame.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QRandomGenerator>

#include <cmath>

#include "platform/widgets/Media.h"

namespace {

// Plays the movie silently until the first frame is there and the length is known, the
// player gives up, or the wait ends.
MovieFirstFrame::Info readWithPlayer(const QString &path)
{
    MovieFirstFrame::Info info;
    QEventLoop loop;
    bool finished = false;
    Media::readFirstFrame(path, MovieFirstFrame::kWaitMs, true, [&](const MediaBackend::FirstFrame &result) {
        info.frame = result.frame;
        // A negative length counts as 0; 1499 ms gives 1 second and 1500 ms gives 2.
        info.duration = int(std::lround(double(qMax<qint64>(0, result.durationMs)) / 1000.0));
        finished = true;
        loop.quit();
    }, &loop);
    // If the callback has already run, its quit() came before the loop started and could not end
    // it, so the loop must not be entered.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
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
