/*
 * Delivers frames from the first camera, no faster than a minimum interval. The constructor
 * connects camera, session and sink once. Frames from the sink then pass the checks in its handler
 * and reach onFrame wrapped in a QtCameraFrame. Without a camera nothing is created, and start()
 * and stop() have no effect on any device.
 */
#include "platform/media/QtVideoInput.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/widgets/CameraFrame.h"
#include "platform/widgets/TimerSource.h"

namespace {

class QtCameraFrame : public CameraFrame
{
public:
    explicit QtCameraFrame(const QVideoFrame &frame)
        : m_frame(frame)
    {
    }

    QImage toImage() const override { return m_frame.toImage(); }

    bool readPlanes(const std::function<void(const Planes &)> &use) const override
    {
        const auto format = m_frame.pixelFormat();
        const bool biPlanar = format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
        const bool planar = format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12;
        // Other pixel formats have no planes to offer here; toImage() remains for them.
        if (!biPlanar && !planar)
            return false;
        // map() is not const, so a copy of the frame handle is mapped instead of the member.
        QVideoFrame mapped(m_frame);
        if (!mapped.map(QVideoFrame::ReadOnly))
            return false;
        Planes p;
        p.width = mapped.width();
        p.height = mapped.height();
        p.y = mapped.bits(0);
        p.yStride = mapped.bytesPerLine(0);
        p.biPlanar = biPlanar;
        if (biPlanar) {
            p.u = mapped.bits(1);
            p.uStride = mapped.bytesPerLine(1);
            p.vuOrder = format == QVideoFrameFormat::Format_NV21;
        } else {
            // YV12 keeps V before U.
            const int u = format == QVideoFrameFormat::Format_YV12 ? 2 : 1;
            p.u = mapped.bits(u);
            p.uStride = mapped.bytesPerLine(u);
            // The chroma planes are 1 and 2, so 3 - u is the other one: YV12 has u = 2 and V in
            // plane 1, YUV420P has u = 1 and V in plane 2.
            p.v = mapped.bits(3 - u);
            p.vStride = mapped.bytesPerLine(3 - u);
        }
        // The plane pointers hold only until unmap(), so the callback must copy what it wants to
        // keep.
        use(p);
        mapped.unmap();
        return true;
    }

private:
    QVideoFrame m_frame;
};

} // namespace

QtVideoInput::QtVideoInput(qint64 minIntervalMs)
    : m_minIntervalMs(minIntervalMs)
{
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(inputs.first());
    m_sink = std::make_unique<QVideoSink>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    QVideoSink *sink = m_sink.get();
    // The sink is the context of both connections, so neither handler runs once it is destroyed.
    QObject::connect(m_camera.get(), &QCamera::errorOccurred, sink, [this](QCamera::Error error, const QString &text) {
        if (error != QCamera::NoError && onError)
            onError(text);
    });
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [this](const QVideoFrame &frame) {
        const qint64 now = Timers::nowMs();
        // Dropped frames leave m_lastFrame alone. With an interval of 100 and the last frame at
        // 1000, one at 1060 is dropped and one at 1100 passes.
        if (!m_running || !onFrame || !frame.isValid() || now - m_lastFrame < m_minIntervalMs)
            return;
        m_lastFrame = now;
        onFrame(QtCameraFrame(frame));
    });
}

QtVideoInput::~QtVideoInput()
{
    stop();
    // The session lets go of the camera and sink before they go.
    if (m_session) {
        m_session->setCamera(nullptr);
        m_session->setVideoSink(nullptr);
    }
}

void QtVideoInput::start()
{
    if (!m_camera)
        return;
    m_running = true;
    m_camera->start();
}

void QtVideoInput::stop()
{
    m_running = false;
    if (m_camera)
        m_camera->stop();
}
