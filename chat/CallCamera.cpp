#include "chat/CallCamera.h"

#include <QVideoFrame>

#include "chat/CallFrameBuffer.h"
#include "platform/widgets/VideoInput.h"

namespace {

// At most 15 pictures a second; later ones are dropped, never queued.
constexpr qint64 kFrameIntervalMs = 1000 / 15;

// Loads a mapped frame into the buffer: the 4:2:0 layouts directly, anything else through RGB.
void load(QVideoFrame &frame, CallFrameBuffer &buffer)
{
    const int w = frame.width(), h = frame.height();
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
        buffer.loadBiPlanar(frame.bits(0), frame.bytesPerLine(0), frame.bits(1), frame.bytesPerLine(1), w, h,
                            frame.pixelFormat() == QVideoFrameFormat::Format_NV21);
        return;
    case QVideoFrameFormat::Format_YUV420P:
        buffer.loadPlanar(frame.bits(0), frame.bytesPerLine(0), frame.bits(1), frame.bytesPerLine(1), frame.bits(2),
                          frame.bytesPerLine(2), w, h);
        return;
    case QVideoFrameFormat::Format_YV12:
        buffer.loadPlanar(frame.bits(0), frame.bytesPerLine(0), frame.bits(2), frame.bytesPerLine(2), frame.bits(1),
                          frame.bytesPerLine(1), w, h);
        return;
    default:
        buffer.loadImage(frame.toImage());
        return;
    }
}

class SystemCallCamera : public CallCamera
{
public:
    SystemCallCamera()
        : m_input(kFrameIntervalMs)
    {
        m_input.onFrame = [this](const QVideoFrame &frame) {
            if (!onFrame)
                return;
            QVideoFrame mapped(frame);
            if (!mapped.map(QVideoFrame::ReadOnly))
                return;
            load(mapped, m_buffer);
            mapped.unmap();
            onFrame(m_buffer, frame.toImage());
        };
        m_input.onError = [this](const QString &reason) {
            if (onError)
                onError(reason);
        };
    }

    bool isAvailable() const override { return m_input.isAvailable(); }
    void start() override { m_input.start(); }
    void stop() override { m_input.stop(); }
    bool isRunning() const override { return m_input.isRunning(); }

private:
    VideoInput m_input;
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
    static std::function<std::unique_ptr<CallCamera>()> f = makeSystemCamera;
    return f;
}

std::unique_ptr<CallCamera> make()
{
    return factory() ? factory()() : makeSystemCamera();
}

} // namespace CallCameras
