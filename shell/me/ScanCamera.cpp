#include "shell/me/ScanCamera.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/widgets/TimerSource.h"

namespace {

// Frames come far faster than a decoder needs them; a few a second find a code quickly.
constexpr qint64 kFrameIntervalMs = 150;

class SystemScanCamera : public ScanCamera
{
public:
    SystemScanCamera()
    {
        const auto inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty())
            return;
        m_camera = std::make_unique<QCamera>(inputs.first());
        m_sink = std::make_unique<QVideoSink>();
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(m_sink.get());
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(), [this](const QVideoFrame &frame) {
            const qint64 now = Timers::nowMs();
            if (!m_running || !onFrame || now - m_lastFrame < kFrameIntervalMs)
                return;
            m_lastFrame = now;
            onFrame(frame.toImage());
        });
    }

    bool isAvailable() const override { return m_camera != nullptr; }
    void start() override
    {
        if (!m_camera)
            return;
        m_running = true;
        m_camera->start();
    }
    void stop() override
    {
        m_running = false;
        if (m_camera)
            m_camera->stop();
    }
    bool isRunning() const override { return m_running; }

private:
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    bool m_running = false;
    qint64 m_lastFrame = 0;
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
    return factory() ? factory()() : makeSystemCamera();
}

} // namespace ScanCameras
