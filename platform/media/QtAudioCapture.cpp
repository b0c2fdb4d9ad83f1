/*
 * Captures 16-bit mono audio and hands it on through onSamples. start() opens the source in pull
 * mode, and each readyRead then drains the device in readAvailable(). stop() drains it once more
 * before closing, while the destructor closes without handing anything over.
 */
#include "platform/media/QtAudioCapture.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

QtAudioCapture::QtAudioCapture() = default;

QtAudioCapture::~QtAudioCapture()
{
    if (m_source)
        m_source->stop();
}

bool QtAudioCapture::start(int sampleRate)
{
    stop();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    // Checked before anything opens, so a refused rate leaves the object inactive.
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    m_source = std::make_unique<QAudioSource>(device, format);
    m_input = m_source->start();
    if (!m_input) {
        m_source.reset();
        return false;
    }
    QObject::connect(m_input, &QIODevice::readyRead, m_input, [this] { readAvailable(); });
    return true;
}

void QtAudioCapture::stop()
{
    if (!m_source)
        return;
    readAvailable();
    m_source->stop();
    m_source.reset();
    // The device belonged to the source just deleted, so the pointer must not outlive it.
    m_input = nullptr;
}

void QtAudioCapture::readAvailable()
{
    if (!m_input)
        return;
    const QByteArray data = m_input->readAll();
    if (!data.isEmpty() && onSamples)
        onSamples(data);
}
