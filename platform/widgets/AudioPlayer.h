#pragma once

#include <QString>

#include <functional>

// The platform player of one clip.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;
    // Starts playing; false when no player can be made. `finished` gets false at the clip's
    // end and true on a decoding error.
    virtual bool play(const QString &path, std::function<void(bool decodeError)> finished) = 0;
    // Stops without a report.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};
