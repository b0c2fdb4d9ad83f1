#pragma once

#include <QImage>
#include <QString>

#include <functional>

// What a movie about to be sent shows of itself: its first frame (the thumbnail receivers
// see) and its length. Read with the platform's media player; tests install their own reader
// so that no decoder is needed.
namespace MovieFirstFrame {
struct Info
{
    QImage frame;     // null when no frame arrived (no decoder, a broken file)
    int duration = 0; // whole seconds, rounded; 0 when unknown
};
using Reader = std::function<Info(const QString &path)>;
Reader &reader();
Info read(const QString &path);
void reset();

// How long the player may take to hand over a frame.
constexpr int kWaitMs = 3000;

// Saves the frame as a JPEG under a new name in the folder; empty when there is no frame or
// it cannot be written.
QString saveFrame(const QImage &frame, const QString &folder);
} // namespace MovieFirstFrame
