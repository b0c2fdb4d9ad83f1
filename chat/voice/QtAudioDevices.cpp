/*
 * Supplies the recorders and the player that the device manager works with. The microphone
 * recorder streams samples to disk as they arrive, behind a provisional WAV header that is
 * corrected when the recording ends. The tone recorder only notes the start time and writes its
 * whole file on stop. The player wrapper puts off creating the real player until a clip is played.
 */
#include "chat/voice/QtAudioDevices.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

#include "chat/voice/AudioDevices.h"
#include "chat/voice/VoiceConverter.h"
#include "platform/widgets/AudioCapture.h"
#include "platform/widgets/Media.h"
#include "platform/widgets/TimerSource.h"

namespace {

// Has to agree with the 8000 that writeWavFileHeader puts into the header, or recordings play at
// the wrong speed.
constexpr int kRate = 8000;

// Fixes the sizes in a WAV header written before the samples.
void finishWav(QFile &file)
{
    // The header counts whole frames. With 160 samples a frame, 1000 bytes of samples give 3
    // frames, so 960 bytes are declared and the last 40 lie beyond the declared data.
    const qint64 dataBytes = qMax<qint64>(0, file.size() - VoiceConverter::kWavHeaderSize);
    // The new header has the same size as the first one, so it replaces that and leaves the
    // samples untouched.
    file.seek(0);
    VoiceConverter::writeWavFileHeader(file, int(dataBytes / (VoiceConverter::kSamplesPerFrame * 2)));
    file.close();
}

// The microphone's samples into a WAV file.
class MicrophoneRecorder : public AudioRecorder
{
public:
    bool start(const QString &wavPath) override
    {
        // Ends a recording still under way, which also closes m_file so that it can take the new
        // name.
        cancel();
        m_capture = Media::makeAudioCapture();
        m_capture->onSamples = [this](const QByteArray &pcm) { write(pcm); };
        // Samples arrive from the event loop, so none is lost before the file is open.
        if (!m_capture->start(kRate)) {
            // isRecording() looks at m_capture alone, so a failed start must not leave one behind.
            m_capture.reset();
            return false;
        }
        m_file.setFileName(wavPath);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_capture->stop();
            m_capture.reset();
            return false;
        }
        VoiceConverter::writeWavFileHeader(m_file, 0);
        // Half a sample left from an earlier recording would shift every sample of this one by a
        // byte.
        m_pending.clear();
        m_peak = 0;
        return true;
    }

    void stop(std::function<void(bool)> finished) override
    {
        if (!m_capture) {
            if (finished)
                finished(false);
            return;
        }
        // onSamples stays set here, so samples delivered while the capture stops still reach the
        // file; cancel() detaches it first. The header is corrected last, when the file has its
        // final size.
        m_capture->stop();
        m_capture.reset();
        finishWav(m_file);
        if (finished)
            finished(true);
    }

    void cancel() override
    {
        if (m_capture) {
            m_capture->onSamples = nullptr;
            m_capture->stop();
        }
        m_capture.reset();
        // The file is closed with a matching header but not deleted.
        if (m_file.isOpen())
            finishWav(m_file);
    }

    bool isRecording() const override { return m_capture != nullptr; }
    double peakLevel() const override { return m_peak; }

private:
    void write(const QByteArray &data)
    {
        if (data.isEmpty() || !m_file.isOpen())
            return;
        // Whole samples only; a split sample waits for its second byte.
        m_pending += data;
        // Clearing the lowest bit rounds down to an even count: of 5 bytes, 4 are written and 1
        // stays in m_pending.
        const qsizetype whole = m_pending.size() & ~qsizetype(1);
        int peak = 0;
        for (qsizetype i = 0; i < whole; i += 2)
            peak = qMax(peak, std::abs(int(qFromLittleEndian<qint16>(m_pending.constData() + i))));
        m_file.write(m_pending.constData(), whole);
        m_pending.remove(0, whole);
        // Divided by 32768 because the lowest sample is -32768, which gives exactly 1.0; a peak of
        // 16384 gives 0.5. Taking the absolute value as int avoids the overflow a 16-bit type
        // would have there.
        m_peak = double(peak) / 32768.0;
    }

    std::unique_ptr<AudioCapture> m_capture;
    QFile m_file;
    QByteArray m_pending;
    double m_peak = 0;
};

// A 440 Hz tone for as long as the recording lasts.
class ToneRecorder : public AudioRecorder
{
public:
    bool start(const QString &wavPath) override
    {
        // Nothing is written yet, so an unusable path shows up only in stop().
        m_path = wavPath;
        m_startMs = Timers::nowMs();
        m_recording = true;
        return true;
    }
    void stop(std::function<void(bool)> finished) override
    {
        m_recording = false;
        QFile file(m_path);
        bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (ok) {
            // 1500 ms give 12000 samples, or 24000 bytes. The tone's amplitude of 8000 is about
            // 0.24 of full scale, close to the fixed 0.25 of peakLevel().
            const qint64 samples = (Timers::nowMs() - m_startMs) * kRate / 1000;
            VoiceConverter::writeWavFileHeader(file, 0);
            QByteArray pcm(samples * 2, '\0');
            for (qint64 i = 0; i < samples; ++i)
                qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / kRate)), pcm.data() + i * 2);
            file.write(pcm);
            finishWav(file);
        }
        if (finished)
            finished(ok);
    }
    void cancel() override { m_recording = false; }
    bool isRecording() const override { return m_recording; }
    double peakLevel() const override { return m_recording ? 0.25 : 0; }

private:
    QString m_path;
    qint64 m_startMs = 0;
    bool m_recording = false;
};

// The backend's player, made when the first clip plays (the device manager exists from the
// start; the media backend is loaded on first use).
class PlayerOnDemand : public AudioPlayer
{
public:
    bool play(const QString &path, std::function<void(bool)> finished) override
    {
        if (!m_player)
            m_player = Media::makeAudioPlayer();
        return m_player->play(path, std::move(finished));
    }
    void stop() override
    {
        // With no player made there is nothing to stop, and the backend is not loaded just for
        // this.
        if (m_player)
            m_player->stop();
    }
    bool isPlaying() const override { return m_player && m_player->isPlaying(); }

private:
    std::unique_ptr<AudioPlayer> m_player;
};

} // namespace

std::unique_ptr<AudioRecorder> QtAudioDevices::makeRecorder()
{
    // Being set is enough, whatever the value. It is read when a recorder is made, so a later
    // change does not affect an existing one.
    if (qEnvironmentVariableIsSet("EXH_VOICE_STANDIN"))
        return std::make_unique<ToneRecorder>();
    return std::make_unique<MicrophoneRecorder>();
}

std::unique_ptr<AudioPlayer> QtAudioDevices::makePlayer()
{
    return std::make_unique<PlayerOnDemand>();
}

bool QtAudioDevices::hasMicrophone()
{
    return Media::hasAudioInput();
}
