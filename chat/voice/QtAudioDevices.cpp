#include "chat/voice/QtAudioDevices.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QtEndian>

#include <cmath>

#include "chat/voice/AudioDevices.h"
#include "chat/voice/VoiceConverter.h"
#include "platform/widgets/TimerSource.h"

namespace {

constexpr int kRate = 8000;

// Fixes the sizes in a WAV header written before the samples.
void finishWav(QFile &file)
{
    const qint64 dataBytes = qMax<qint64>(0, file.size() - VoiceConverter::kWavHeaderSize);
    file.seek(0);
    VoiceConverter::writeWavFileHeader(file, int(dataBytes / (VoiceConverter::kSamplesPerFrame * 2)));
    file.close();
}

class QtRecorder : public AudioRecorder
{
public:
    bool start(const QString &wavPath) override
    {
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull() || !device.isFormatSupported(format))
            return false;
        m_file.setFileName(wavPath);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        VoiceConverter::writeWavFileHeader(m_file, 0);
        m_source = std::make_unique<QAudioSource>(device, format);
        m_input = m_source->start();
        if (!m_input) {
            m_source.reset();
            m_file.close();
            return false;
        }
        QObject::connect(m_input, &QIODevice::readyRead, m_input, [this] { readAvailable(); });
        return true;
    }

    void stop(std::function<void(bool)> finished) override
    {
        if (!m_source) {
            if (finished)
                finished(false);
            return;
        }
        readAvailable();
        m_source->stop();
        m_source.reset();
        m_input = nullptr;
        finishWav(m_file);
        if (finished)
            finished(true);
    }

    void cancel() override
    {
        if (m_source)
            m_source->stop();
        m_source.reset();
        m_input = nullptr;
        if (m_file.isOpen())
            finishWav(m_file);
    }

    bool isRecording() const override { return m_source != nullptr; }
    double peakLevel() const override { return m_peak; }

private:
    void readAvailable()
    {
        if (!m_input)
            return;
        const QByteArray data = m_input->readAll();
        if (data.isEmpty())
            return;
        // Whole samples only; a split sample waits for its second byte.
        m_pending += data;
        const qsizetype whole = m_pending.size() & ~qsizetype(1);
        int peak = 0;
        for (qsizetype i = 0; i < whole; i += 2)
            peak = qMax(peak, std::abs(int(qFromLittleEndian<qint16>(m_pending.constData() + i))));
        m_file.write(m_pending.constData(), whole);
        m_pending.remove(0, whole);
        m_peak = double(peak) / 32768.0;
    }

    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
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

class QtPlayer : public AudioPlayer
{
public:
    bool play(const QString &path, std::function<void(bool)> finished) override
    {
        stop();
        if (QMediaDevices::audioOutputs().isEmpty())
            return false;
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_output.get());
        m_finished = std::move(finished);
        QMediaPlayer *player = m_player.get();
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia)
                end(false);
            else if (status == QMediaPlayer::InvalidMedia)
                end(true);
        });
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
        return true;
    }
    void stop() override
    {
        m_finished = nullptr;
        if (m_player)
            m_player->stop();
        release();
    }
    bool isPlaying() const override { return m_player != nullptr; }

private:
    void end(bool error)
    {
        auto finished = std::move(m_finished);
        m_finished = nullptr;
        // The player is still inside its own signal: it goes after the call returns.
        if (m_player)
            m_player.release()->deleteLater();
        if (m_output)
            m_output.release()->deleteLater();
        if (finished)
            finished(error);
    }
    void release()
    {
        m_player.reset();
        m_output.reset();
    }

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::function<void(bool)> m_finished;
};

} // namespace

std::unique_ptr<AudioRecorder> QtAudioDevices::makeRecorder()
{
    if (qEnvironmentVariableIsSet("EXH_VOICE_STANDIN"))
        return std::make_unique<ToneRecorder>();
    return std::make_unique<QtRecorder>();
}

std::unique_ptr<AudioPlayer> QtAudioDevices::makePlayer()
{
    return std::make_unique<QtPlayer>();
}

bool QtAudioDevices::hasMicrophone()
{
    return !QMediaDevices::audioInputs().isEmpty();
}
