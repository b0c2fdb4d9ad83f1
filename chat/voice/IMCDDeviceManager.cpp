/*
 * Runs one recorder and one player behind a small state machine and reports results through
 * completions. A recording goes from start to a WAV, and stop turns that into an AMR; playback
 * goes the other way and makes a WAV next to the AMR when there is none. The flags m_recording,
 * m_stopping and m_playing decide which calls are accepted, and m_playGeneration tells a current
 * playback callback from an outdated one. A stop needs a successful start before it.
 */
#include "chat/voice/IMCDDeviceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "chat/voice/AudioDevices.h"
#include "chat/voice/QtAudioDevices.h"
#include "chat/voice/VoiceConverter.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"

Q_LOGGING_CATEGORY(lcDevice, "exh.chat.device")

namespace {
constexpr int kTooShortStopDelayMs = 1000;

QString withSuffix(const QString &path, const QString &suffix)
{
    // Only the last extension is replaced: "/v/a.b.amr" becomes "/v/a.b.wav".
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + suffix;
}

bool isPlainName(const QString &name)
{
    // The name is joined to the voice folder, so anything that could lead out of it is refused:
    // "a/b" and "a..b" fail, "a.b" passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}
// The shared manager lives to the program's exit, but a recording or a clip under way ends
// with the application object, while Qt Multimedia, whose objects they hold, is still there.
void endSharedDevices()
{
    IMCDDeviceManager &manager = IMCDDeviceManager::sharedInstance();
    manager.cancelCurrentRecording();
    manager.stopPlayingWithChangeCategory(false);
}
} // namespace

IMCDDeviceManager &IMCDDeviceManager::sharedInstance()
{
    static IMCDDeviceManager manager;
    // A static initialiser runs once, so the exit routine is registered a single time however
    // often the instance is asked for. The manager is built first, because the routine uses it.
    static const bool endsWithTheApplication = [] {
        qAddPostRoutine(endSharedDevices);
        return true;
    }();
    Q_UNUSED(endsWithTheApplication);
    return manager;
}

// Building the devices opens no hardware: the microphone recorder creates its capture in start(),
// and the player loads its backend at the first clip.
IMCDDeviceManager::IMCDDeviceManager()
    : m_recorder(QtAudioDevices::makeRecorder())
    , m_player(QtAudioDevices::makePlayer())
    , m_voiceFolder(defaultVoiceFolder())
{
}

// Defined here because the header only forward-declares the recorder and player, and unique_ptr
// needs their full types to delete them.
IMCDDeviceManager::~IMCDDeviceManager() = default;

QString IMCDDeviceManager::defaultVoiceFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Library/appdata/chatbuffer");
}

DeviceError IMCDDeviceManager::error(int code, const QString &key)
{
    // The domain receives the text looked up for the key at this moment.
    return DeviceError{code, StringTable::text(key)};
}

void IMCDDeviceManager::setRecorder(std::unique_ptr<AudioRecorder> recorder)
{
    // The flags described the previous recorder, so they are cleared along with it.
    m_recorder = std::move(recorder);
    m_recording = false;
    m_stopping = false;
}

void IMCDDeviceManager::setPlayer(std::unique_ptr<AudioPlayer> player)
{
    m_player = std::move(player);
    m_playing = false;
}

bool IMCDDeviceManager::isRecording() const
{
    return m_recording;
}

void IMCDDeviceManager::asyncStartRecordingWithFileName(const QString &fileName,
                                                        std::function<void(DeviceResult)> completion)
{
    // Still true during the delay after a stop that came too early, so a new start in that second
    // is answered with kErrorBusy. The completion runs before this method returns, on success as
    // well as on failure.
    if (m_recording) {
        if (completion)
            completion(error(kErrorBusy, QStringLiteral("error.recordStoping")));
        return;
    }
    if (!isPlainName(fileName)) {
        if (completion)
            completion(error(kErrorNotFound, QStringLiteral("error.notFound")));
        return;
    }
    setupAudioSessionCategory(Record, true);
    // Taken before the recorder starts, so the measured duration includes the time the device
    // needs to open.
    m_recorderStartMs = Timers::nowMs();
    // Opening a file for writing does not create its folders, so the voice folder has to exist
    // before the recorder starts.
    QDir().mkpath(m_voiceFolder);
    const QString wavPath = m_voiceFolder + QLatin1Char('/') + fileName + QStringLiteral(".wav");
    if (!m_recorder || !m_recorder->start(wavPath)) {
        if (completion)
            completion(error(kErrorInitFailed, QStringLiteral("error.initRecorderFail")));
        return;
    }
    m_recordingPath = wavPath;
    m_recording = true;
    m_stopping = false;
    if (completion)
        completion(std::nullopt);
}

void IMCDDeviceManager::asyncStopRecordingWithCompletion(StopCompletion completion)
{
    // A second stop while the first is pending gets the same error as a stop without a recording.
    if (!m_recording || m_stopping) {
        if (completion)
            completion({}, 0, error(kErrorNotStarted, QStringLiteral("error.recordNotBegin")));
        return;
    }
    const double duration = double(Timers::nowMs() - m_recorderStartMs) / 1000.0;
    m_stopping = true;
    // Exactly 1.0 second is enough; 0.9 is not. The caller hears of the error at once, but
    // m_recording stays set until the delayed stop has finished.
    if (duration < recordMinDuration()) {
        if (completion)
            completion({}, 0, error(kErrorTooShort, QStringLiteral("error.recordTooShort")));
        // The recorder runs on briefly; what it made is not sent.
        Timers::current()->start(kTooShortStopDelayMs, false, [this] {
            // A cancel during the delay clears the flag, and then there is nothing left to stop.
            if (!m_recording)
                return;
            m_recorder->stop([this](bool) {
                m_recording = false;
                m_stopping = false;
                setupAudioSessionCategory(Ambient, false);
            });
        });
        return;
    }
    const QString wavPath = m_recordingPath;
    m_recorder->stop([this, wavPath, duration, completion](bool success) {
        // Cleared before the completion runs, so isRecording() is already false inside it.
        m_recording = false;
        m_stopping = false;
        // Without a completion nobody would receive the AMR, so no conversion is made and the WAV
        // stays.
        if (completion) {
            const QString amrPath = withSuffix(wavPath, QStringLiteral("amr"));
            if (success && convertWAV(wavPath, amrPath)) {
                // Deleted only after a successful conversion; playing the AMR later makes the WAV
                // again.
                QFile::remove(wavPath);
                // The fraction is cut off, not rounded: 2.9 seconds are reported as 2.
                completion(amrPath, qint64(duration), std::nullopt);
            } else {
                // Nothing to send: the stop fails rather than hand over a missing file.
                completion({}, 0, error(kErrorInitFailed, QStringLiteral("error.initRecorderFail")));
            }
        }
        setupAudioSessionCategory(Ambient, false);
    });
}

void IMCDDeviceManager::cancelCurrentRecording()
{
    // The recorder is called only during a recording; when idle, just the flags are reset. No
    // completion is told of the cancel.
    if (m_recorder && m_recording)
        m_recorder->cancel();
    m_recording = false;
    m_stopping = false;
}

bool IMCDDeviceManager::isPlaying() const
{
    return m_playing;
}

void IMCDDeviceManager::asyncPlayingWithPath(const QString &path, std::function<void(DeviceResult)> completion)
{
    // A running clip is stopped to make way for the new one; only a start from idle sets the
    // Playback category.
    if (m_playing) {
        m_player->stop();
        m_playing = false;
    } else {
        setupAudioSessionCategory(Playback, true);
    }
    const QString wavPath = withSuffix(path, QStringLiteral("wav"));
    // An existing WAV is used as it is, so each AMR is decoded at its first play only, as long as
    // the WAV remains.
    const bool ready = QFileInfo(wavPath).isFile() || convertAMR(path, wavPath);
    if (!ready) {
        if (completion)
            completion(error(kErrorNoWav, QStringLiteral("error.initRecorderFail")));
        return;
    }
    // Each clip gets its own number. If clip 1 is replaced by clip 2, a late callback from 1 finds
    // 2 here and returns, so it neither clears m_playing for the new clip nor reports an end.
    const int generation = ++m_playGeneration;
    auto finished = [this, generation, completion](bool decodeError) {
        if (generation != m_playGeneration)
            return;
        m_playing = false;
        setupAudioSessionCategory(Ambient, false);
        if (completion)
            completion(decodeError ? DeviceResult(error(kErrorPlayFailed, QStringLiteral("error.palyFail")))
                                   : std::nullopt);
    };
    if (!m_player || !m_player->play(wavPath, finished)) {
        setupAudioSessionCategory(Ambient, false);
        if (completion)
            completion(error(kErrorInitFailed, QStringLiteral("error.initPlayerFail")));
        return;
    }
    m_playing = true;
}

void IMCDDeviceManager::stopPlaying()
{
    stopPlayingWithChangeCategory(true);
}

void IMCDDeviceManager::stopPlayingWithChangeCategory(bool change)
{
    // Raised before the player stops, so a callback caused by this stop is already outdated and
    // the clip's completion is not called.
    ++m_playGeneration;
    if (m_player && m_playing)
        m_player->stop();
    m_playing = false;
    if (change)
        setupAudioSessionCategory(Ambient, false);
}

DeviceResult IMCDDeviceManager::setupAudioSessionCategory(int category, bool active)
{
    // A desktop has no audio session to switch: the state is kept for the callers.
    m_currActive = active;
    // Unknown values fall back to Ambient: 7 is stored as 0.
    m_currCategory = (category == Playback || category == Record || category == PlayAndRecord) ? category : Ambient;
    return std::nullopt;
}

bool IMCDDeviceManager::convertAMR(const QString &amrPath, const QString &wavPath)
{
    if (!QFileInfo(amrPath).isFile())
        return false;
    // The converter's return code is not used. A conversion that yields no frames removes the
    // output it opened, so the file's presence answers the question.
    IMVoiceConverter::amrToWav(amrPath, wavPath);
    return QFileInfo(wavPath).isFile();
}

bool IMCDDeviceManager::convertWAV(const QString &wavPath, const QString &amrPath)
{
    if (!QFileInfo(wavPath).isFile())
        return false;
    IMVoiceConverter::wavToAmr(wavPath, amrPath);
    return QFileInfo(amrPath).isFile();
}

bool IMCDDeviceManager::emCheckMicrophoneAvailability() const
{
    return QtAudioDevices::hasMicrophone();
}

double IMCDDeviceManager::emPeekRecorderVoiceMeter() const
{
    // Both the manager's flag and the recorder itself must report a recording, otherwise the meter
    // reads 0.
    if (!m_recorder || !m_recording || !m_recorder->isRecording())
        return 0;
    return qBound(0.0, m_recorder->peakLevel(), 1.0);
}

unsigned IMCDDeviceManager::playNewMessageSound()
{
    // The sound stays registered with the service it was made for; a service installed in
    // its place (even at the same address) gets its own registration.
    const std::shared_ptr<SoundService> sounds = Sounds::shared();
    // The id is kept after the first registration; an id of 0 leads to another attempt at the next
    // call.
    if (m_soundId == 0 || m_soundService.lock() != sounds) {
        m_soundService = sounds;
        m_soundId = sounds->registerSoundFile(Resources::path(QStringLiteral("music.bundle/in.wav")));
    }
    if (m_soundId != 0)
        sounds->play(m_soundId);
    return m_soundId;
}

void IMCDDeviceManager::playVibration()
{
    Sounds::service().vibrate();
}
