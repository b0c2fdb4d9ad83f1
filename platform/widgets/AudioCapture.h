#pragma once

#include <QByteArray>

#include <functional>

// The default microphone as 16-bit little-endian mono linear PCM. Made by Media::makeAudioCapture.
class AudioCapture
{
public:
    virtual ~AudioCapture() = default;
    // Opens the microphone at the rate; false when there is none or it refuses the format.
    virtual bool start(int sampleRate) = 0;
    // Hands over what is still buffered, then closes the microphone.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Samples as they arrive (the byte count may be odd: a sample can be split).
    std::function<void(const QByteArray &pcm)> onSamples;
};
