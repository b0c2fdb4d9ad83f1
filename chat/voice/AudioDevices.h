#pragma once

#include <QString>

#include <functional>

#include "platform/widgets/AudioPlayer.h"

// The platform recorder: 8000 Hz, 16-bit, mono linear PCM into a WAV file.
class AudioRecorder
{
public:
    virtual ~AudioRecorder() = default;
    // Starts recording into the file; false when the recorder cannot be made.
    virtual bool start(const QString &wavPath) = 0;
    // Ends the recording; `finished` gets whether a complete file was written.
    virtual void stop(std::function<void(bool success)> finished) = 0;
    // Ends without a report.
    virtual void cancel() = 0;
    virtual bool isRecording() const = 0;
    // Linear peak (0 to 1) of the last buffer recorded.
    virtual double peakLevel() const = 0;
};
