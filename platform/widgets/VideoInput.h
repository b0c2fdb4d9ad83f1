#pragma once

#include <QString>

#include <functional>

class CameraFrame;

// The machine's first video input. While running it hands on frames, at most one every
// interval the input was made with (later ones are dropped, never queued). Not available
// when the machine has no camera or media support is not loaded. Made by Media::makeVideoInput.
class VideoInput
{
public:
    virtual ~VideoInput() = default;
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    std::function<void(const CameraFrame &frame)> onFrame;
    // The camera could not be opened or stopped working.
    std::function<void(const QString &reason)> onError;
};
