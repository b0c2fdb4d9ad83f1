/*
 * Adapts the platform's video input to the ScanCamera interface and converts its frames to QImage.
 * Scanners get their camera through a replaceable factory.
 */
#include "shell/me/ScanCamera.h"

#include "platform/widgets/CameraFrame.h"
#include "platform/widgets/Media.h"
#include "platform/widgets/VideoInput.h"

namespace {

// Frames come far faster than a decoder needs them; a few a second find a code quickly.
constexpr qint64 kFrameIntervalMs = 150;

class SystemScanCamera : public ScanCamera
{
public:
    SystemScanCamera()
        : m_input(Media::makeVideoInput(kFrameIntervalMs))
    {
        // Looks at the handler for each frame, so it may be set after construction, and without
        // one the image conversion is skipped. Capturing this is sound because the camera owns the
        // input that holds the callback.
        m_input->onFrame = [this](const CameraFrame &frame) {
            if (onFrame)
                onFrame(frame.toImage());
        };
    }

    bool isAvailable() const override { return m_input->isAvailable(); }
    void start() override { m_input->start(); }
    void stop() override { m_input->stop(); }
    bool isRunning() const override { return m_input->isRunning(); }

private:
    std::unique_ptr<VideoInput> m_input;
};

} // namespace

namespace ScanCameras {

std::unique_ptr<ScanCamera> makeSystemCamera()
{
    return std::make_unique<SystemScanCamera>();
}

std::function<std::unique_ptr<ScanCamera>()> &factory()
{
    static std::function<std::unique_ptr<ScanCamera>()> f = makeSystemCamera;
    return f;
}

std::unique_ptr<ScanCamera> make()
{
    // A factory set to an empty function falls back to the system camera.
    return factory() ? factory()() : makeSystemCamera();
}

} // namespace ScanCameras
