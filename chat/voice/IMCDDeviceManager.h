#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AudioPlayer;
class AudioRecorder;
class SoundService;

// An audio failure: the code and the string-table key that names it.
struct DeviceError
{
    int code = 0;
    QString domain;
};
using DeviceResult = std::optional<DeviceError>;

class IMCDDeviceManagerDelegate
{
public:
    virtual ~IMCDDeviceManagerDelegate() = default;
    virtual void proximitySensorChanged(bool isCloseToUser) = 0;
};

// The chat's audio: records voice messages as WAV and hands them on as AMR, plays voice
// messages through their WAV twin, keeps the audio-session state, reads the level meter
// and plays the new-message sound and vibration. Recorder, player, clock and timers are
// replaceable; a desktop has no proximity sensor.
class IMCDDeviceManager
{
public:
    enum Category { Ambient = 0, Playback = 1, Record = 2, PlayAndRecord = 3 };
    static constexpr int kErrorTooShort = -100;
    static constexpr int kErrorNoWav = -101;
    static constexpr int kErrorBusy = -102;
    static constexpr int kErrorNotStarted = -103;
    static constexpr int kErrorNotFound = 1010;
    static constexpr int kErrorInitFailed = 1035;
    static constexpr int kErrorPlayFailed = 1037;

    static IMCDDeviceManager &sharedInstance();
    IMCDDeviceManager();
    ~IMCDDeviceManager();

    void setRecorder(std::unique_ptr<AudioRecorder> recorder);
    void setPlayer(std::unique_ptr<AudioPlayer> player);
    // The folder recordings go to: <app data>/Library/appdata/chatbuffer by default.
    void setVoiceFolder(const QString &folder) { m_voiceFolder = folder; }
    QString voiceFolder() const { return m_voiceFolder; }
    void setDelegate(IMCDDeviceManagerDelegate *delegate) { m_delegate = delegate; }
    IMCDDeviceManagerDelegate *delegate() const { return m_delegate; }

    // Recording. The name is a plain file name (no folder, no ".."), without extension.
    void asyncStartRecordingWithFileName(const QString &fileName, std::function<void(DeviceResult)> completion);
    // The AMR path and the whole seconds recorded; an error and no path when nothing usable
    // was made.
    using StopCompletion = std::function<void(const QString &amrPath, qint64 duration, DeviceResult)>;
    void asyncStopRecordingWithCompletion(StopCompletion completion);
    void cancelCurrentRecording();
    bool isRecording() const;
    static double recordMinDuration() { return 1.0; }

    // Playback of a voice file through its WAV twin (made from the AMR when missing).
    void asyncPlayingWithPath(const QString &path, std::function<void(DeviceResult)> completion);
    void stopPlaying();
    void stopPlayingWithChangeCategory(bool change);
    bool isPlaying() const;

    DeviceResult setupAudioSessionCategory(int category, bool active);
    int currentCategory() const { return m_currCategory; }
    bool isSessionActive() const { return m_currActive; }
    // Hands-free: the output goes to the loudspeaker instead of the receiver. A desktop has
    // one output, so only the chosen route is kept.
    void setSpeakerOverride(bool loudspeaker) { m_speakerOverride = loudspeaker; }
    bool isSpeakerOverride() const { return m_speakerOverride; }

    bool convertAMR(const QString &amrPath, const QString &wavPath);
    bool convertWAV(const QString &wavPath, const QString &amrPath);

    bool emCheckMicrophoneAvailability() const;
    double emPeekRecorderVoiceMeter() const;

    bool isSupportProximitySensor() const { return false; }
    bool isCloseToUser() const { return false; }
    bool isProximitySensorEnabled() const { return false; }
    bool enableProximitySensor() { return false; }
    bool disableProximitySensor() { return false; }

    // The new-message sound (music.bundle/in.wav) and the vibration, through the sound
    // service; the sound's id, 0 when it cannot be played.
    unsigned playNewMessageSound();
    void playVibration();

    static QString defaultVoiceFolder();
    static DeviceError error(int code, const QString &key);

private:
    std::unique_ptr<AudioRecorder> m_recorder;
    std::unique_ptr<AudioPlayer> m_player;
    IMCDDeviceManagerDelegate *m_delegate = nullptr;
    QString m_voiceFolder;
    QString m_recordingPath;
    qint64 m_recorderStartMs = 0;
    bool m_recording = false;
    bool m_stopping = false;
    bool m_playing = false;
    int m_playGeneration = 0;
    int m_currCategory = -1;
    bool m_currActive = false;
    bool m_speakerOverride = false;
    std::weak_ptr<SoundService> m_soundService; // the service m_soundId belongs to
    unsigned m_soundId = 0;
};
