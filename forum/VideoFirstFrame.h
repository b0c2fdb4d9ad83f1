#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The first frame of a movie file, turned upright as the track asks, for a tile's picture.
// Plays the file muted until the first frame arrives; a file that cannot be played, or no
// frame within the time allowed, gives a null image. `done` runs once, on the main thread
// (not at all when `context` goes first).
namespace VideoFirstFrame {
using Done = std::function<void(const QImage &frame)>;
void grab(const QString &path, Done done, int timeoutMs = 5000, QObject *context = nullptr);
} // namespace VideoFirstFrame
