#pragma once

#include <QImage>

#include <functional>
#include <memory>

// The camera under the scanner: delivers pictures while running. The scanner decodes them;
// tests use a camera of their own that hands over pictures when told.
class ScanCamera
{
public:
    virtual ~ScanCamera() = default;
    // False when the machine has no usable camera.
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    std::function<void(const QImage &frame)> onFrame;
};

namespace ScanCameras {
// The first video input through Qt Multimedia; one that is not available when there is none.
std::unique_ptr<ScanCamera> makeSystemCamera();
// Makes the camera of each scanner appearance (the system camera unless replaced).
std::function<std::unique_ptr<ScanCamera>()> &factory();
std::unique_ptr<ScanCamera> make();
} // namespace ScanCameras
