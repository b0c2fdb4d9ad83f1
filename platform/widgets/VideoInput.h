#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QVideoFrame;

// The machine's first video input through Qt Multimedia. While running it hands on frames,
// at most one every minIntervalMs (later ones are dropped, never queued). Not available when
// the machine has no camera.
class VideoInput
{
public:
    explicit VideoInput(qint64 minIntervalMs);
    ~VideoInput();
    VideoInput(const VideoInput &) = delete;
    VideoInput &operator=(const VideoInput &) = delete;

    bool isAvailable() const;
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    std::function<void(const QVideoFrame &frame)> onFrame;
    // The camera could not be opened or stopped working.
    std::function<void(const QString &reason)> onError;

private:
    struct Devices;
    std::unique_ptr<Devices> m_devices;
    qint64 m_minIntervalMs = 0;
    qint64 m_lastFrame = 0;
    bool m_running = false;
};
