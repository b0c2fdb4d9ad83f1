#pragma once

#include <QImage>
#include <QString>

#include <functional>

class ViewController;

// Pictures and movies from the desktop, and the movie player. Only MPEG-4 movies are sent:
// there is no export to it here. Tests install their own picker and player.
namespace ChatMoviePicker {
struct Picked
{
    QImage image;      // a picture, or
    QString moviePath; // a movie file
};
using Picker = std::function<void(ViewController *presenter, std::function<void(const Picked &)> picked)>;
using Player = std::function<void(ViewController *presenter, const QString &path)>;
Picker &picker();
Player &player();
void pick(ViewController *presenter, std::function<void(const Picked &)> picked);
void play(ViewController *presenter, const QString &path);

// The movie itself when it is an MPEG-4 file, else empty (nothing to send).
QString convert2Mp4(const QString &path);
bool isMpeg4(const QString &path);
void reset();
} // namespace ChatMoviePicker
