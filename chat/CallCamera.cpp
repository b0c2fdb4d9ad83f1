/*
 * Connects a platform video input to the call's camera interface. Each frame is turned into a
 * preview image, loaded into the one shared buffer and handed to onFrame together with the
 * preview. The next frame overwrites that buffer, so a receiver must use or copy its contents
 * before then. make() builds cameras through a replaceable factory.
 */
#include "chat/CallCamera.h"

#include "chat/CallFrameBuffer.h"
#include "platform/widgets/CameraFrame.h"
#include "platform/widgets/Media.h"
#include "platform/widgets/VideoInput.h"

namespace {

// At most 15 pictures a second; later ones are dropped, never queued.
constexpr qint64 kFrameIntervalMs = 1000 / 15;

// Loads a frame into the buffer: the 4:2:0 layouts directly, anything else through RGB.
void load(const CameraFrame &frame, CallFrameBuffer &buffer, const QImage &picture)
{
    // The result tells whether the planes could be read; if not, the picture already converted for
    // the preview is used.
    const bool planar = frame.readPlanes([&buffer](const CameraFrame::Planes &p) {
        if (p.biPlanar)
            buffer.loadBiPlanar(p.y, p.yStride, p.u, p.uStride, p.width, p.height, p.vuOrder);
        else
            buffer.loadPlanar(p.y, p.yStride, p.u, p.uStride, p.v, p.vStride, p.width, p.height);
    });
    if (!planar)
        buffer.loadImage(picture);
}

class SystemCallCamera : public CallCamera
{
public:
    SystemCallCamera()
        : m_input(Media::makeVideoInput(kFrameIntervalMs))
    {
        m_input->onFrame = [this](const CameraFrame &frame) {
            // Without a receiver the frame is dropped before any conversion is done.
            if (!onFrame)
                return;
            const QImage preview = frame.toImage();
            load(frame, m_buffer, preview);
            onFrame(m_buffer, preview);
        };
        m_input->onError = [this](const QString &reason) {
            if (onError)
                onError(reason);
        };
    }

    bool isAvailable() const override { return m_input->isAvailable(); }
    void start() override { m_input->start(); }
    void stop() override { m_input->stop(); }
    bool isRunning() const override { return m_input->isRunning(); }

private:
    std::unique_ptr<VideoInput> m_input;
    CallFrameBuffer m_buffer;
};

} // namespace

namespace CallCameras {

std::unique_ptr<CallCamera> makeSystemCamera()
{
    return std::make_unique<SystemCallCamera>();
}

std::function<std::unique_ptr<CallCamera>()> &factory()
{
    // The static is returned by reference, so assigning to factory() changes what later make()
    // calls build.
    static std::function<std::unique_ptr<CallCamera>()> f = makeSystemCamera;
    return f;
}

std::unique_ptr<CallCamera> make()
{
    // A factory set to an empty function falls back to the system camera instead of being called.
    return factory() ? factory()() : makeSystemCamera();
}

} // namespace CallCameras
