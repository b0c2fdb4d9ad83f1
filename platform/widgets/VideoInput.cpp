/*
 * Passes frames from the first camera Qt lists to onFrame, spaced by at least m_minIntervalMs, and
 * camera errors to onError. The constructor builds the capture chain once; if no camera is found
 * then, m_devices stays null and start() does nothing. Each frame goes through one lambda, which
 * start() and stop() open and close through m_running.
 */
#include "platform/widgets/VideoInput.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/widgets/TimerSource.h"

struct VideoInput::Devices
{
    QMediaCaptureSession session;
    std::unique_ptr<QCamera> camera;
    // Members are destroyed in reverse order, so the sink goes first. It is the context object of
    // both connections, so they end before the camera is destroyed.
    std::unique_ptr<QVideoSink> sink;
};

VideoInput::VideoInput(qint64 minIntervalMs)
    : m_minIntervalMs(minIntervalMs)
{
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return;
    m_devices = std::make_unique<Devices>();
    m_devices->camera = std::make_unique<QCamera>(inputs.first());
    m_devices->sink = std::make_unique<QVideoSink>();
    m_devices->session.setCamera(m_devices->camera.get());
    m_devices->session.setVideoSink(m_devices->sink.get());
    QVideoSink *sink = m_devices->sink.get();
    QObject::connect(m_devices->camera.get(), &QCamera::errorOccurred, sink,
                     [this](QCamera::Error error, const QString &text) {
                         if (error != QCamera::NoError && onError)
                             onError(text);
                     });
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [this](const QVideoFrame &frame) {
        const qint64 now = Timers::nowMs();
        // A dropped frame leaves m_lastFrame alone, so the gap counts from the last frame passed
        // on: at 100 ms, after one at 0, frames at 33 and 66 are dropped and one at 100 goes
        // through.
        if (!m_running || !onFrame || !frame.isValid() || now - m_lastFrame < m_minIntervalMs)
            return;
        m_lastFrame = now;
        onFrame(frame);
    });
}

VideoInput::~VideoInput()
{
    stop();
}

bool VideoInput::isAvailable() const
{
    return m_devices != nullptr;
}

void VideoInput::start()
{
    if (!m_devices)
        return;
    // Set before the camera starts, so its first frame is not dropped.
    m_running = true;
    m_devices->camera->start();
}

void VideoInput::stop()
{
    // Cleared first, so a frame that arrives while the camera stops is dropped.
    m_running = false;
    if (m_devices)
        m_devices->camera->stop();
}
