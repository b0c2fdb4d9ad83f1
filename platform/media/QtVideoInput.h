/*
 * Ties a camera and a sink to a capture session, all three null when no camera was found at
 * construction. m_running records what start() and stop() asked for.
 */
#pragma once

#include <QtGlobal>

#include <memory>

#include "platform/widgets/VideoInput.h"

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The machine's first camera through Qt Multimedia.
class QtVideoInput : public VideoInput
{
public:
    explicit QtVideoInput(qint64 minIntervalMs);
    ~QtVideoInput() override;

    bool isAvailable() const override { return m_camera != nullptr; }
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

private:
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    qint64 m_minIntervalMs = 0;
    // On the clock of Timers::nowMs(); kept across stop() and start().
    qint64 m_lastFrame = 0;
    bool m_running = false;
};
