#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class CallFrameBuffer;

// The local camera of a video call: while running it loads each picture into a frame buffer
// (I420) and hands it on with a preview picture. Tests use a camera of their own.
class CallCamera
{
public:
    virtual ~CallCamera() = default;
    // False when the machine has no camera.
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // At most 15 pictures a second; the buffer is reused for the next picture.
    std::function<void(CallFrameBuffer &frame, const QImage &preview)> onFrame;
    // The camera could not be opened or stopped working.
    std::function<void(const QString &reason)> onError;
};

namespace CallCameras {
// The first video input through Qt Multimedia; one that is not available when there is none.
std::unique_ptr<CallCamera> makeSystemCamera();
// Makes the camera of each video call (the system camera unless replaced).
std::function<std::unique_ptr<CallCamera>()> &factory();
std::unique_ptr<CallCamera> make();
} // namespace CallCameras
