/*
 * Pairs an audio source with the device it is read through. Both are set while capturing and null
 * otherwise, so isActive() needs only the source.
 */
#pragma once

#include <memory>

#include "platform/widgets/AudioCapture.h"

class QAudioSource;
class QIODevice;

// The default audio input through Qt Multimedia.
class QtAudioCapture : public AudioCapture
{
public:
    QtAudioCapture();
    ~QtAudioCapture() override;
    bool start(int sampleRate) override;
    void stop() override;
    bool isActive() const override { return m_source != nullptr; }

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> m_source;
    // Owned by m_source.
    QIODevice *m_input = nullptr;
};
