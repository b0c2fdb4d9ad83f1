// Recording and playback through the device manager with a stand-in recorder and player.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include "chat/IMRecordView.h"
#include "chat/voice/AudioDevices.h"
#include "chat/voice/IMCDDeviceManager.h"
#include "chat/voice/VoiceConverter.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/TimerSource.h"

#include "FakeAudioPlayer.h"

#include <gtest/gtest.h>

namespace {

// Writes a WAV of the time between start and stop (8000 samples a second) on stop.
class FakeRecorder : public AudioRecorder
{
public:
    // The clock is held by reference and must outlive the recorder. In the fixture it does,
    // because the manager that owns the recorder is declared after the timers and so is destroyed
    // first.
    explicit FakeRecorder(ManualTimerSource &timers)
        : m_timers(timers)
    {
    }
    bool start(const QString &wavPath) override
    {
        // A refusal leaves the path, the start time and the recording flag as they were.
        if (refuse)
            return false;
        path = wavPath;
        m_startMs = m_timers.nowMs();
        recording = true;
        return true;
    }
    // Calls finished before it returns, so a test sees the outcome of a stop without running an
    // event loop.
    void stop(std::function<void(bool)> finished) override
    {
        recording = false;
        ++stops;
        // 8000 samples a second are 8 per millisecond: 1500 ms give 12000 samples.
        const qint64 samples = (m_timers.nowMs() - m_startMs) * 8;
        QFile file(path);
        // With writeNothing set the file is not even opened, so no WAV appears and finished gets
        // false.
        bool ok = !writeNothing && file.open(QIODevice::WriteOnly);
        if (ok) {
            // This first header, with a frame count of 0, takes up the space in front of the
            // samples. It is overwritten below once they are in the file.
            VoiceConverter::writeWavFileHeader(file, 0);
            QByteArray pcm(samples * 2, '\0');
            for (qint64 i = 0; i < samples; ++i)
                qToLittleEndian<qint16>(qint16(5000 * std::sin(double(i) / 3)), pcm.data() + i * 2);
            file.write(pcm);
            file.seek(0);
            // A frame is 160 samples, or 20 ms, so 12000 samples make 75 frames. The division
            // drops a part frame: 990 ms are 7920 samples and count as 49.
            VoiceConverter::writeWavFileHeader(file, int(samples / 160));
            file.close();
        }
        finished(ok);
    }
    // Unlike stop, this writes no file, reports nothing and does not count in stops.
    void cancel() override { recording = false; }
    bool isRecording() const override { return recording; }
    double peakLevel() const override { return level; }

    QString path;
    bool recording = false;
    bool refuse = false;
    bool writeNothing = false;
    int stops = 0;
    double level = 0;

private:
    ManualTimerSource &m_timers;
    qint64 m_startMs = 0;
};

class DeviceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timers = std::make_shared<ManualTimerSource>();
        // Moves the clock away from 0, so a start time taken later differs from a field still at
        // its default.
        timers->advance(1000000);
        Timers::install(timers);
        auto rec = std::make_unique<FakeRecorder>(*timers);
        // The plain pointers are taken before the move. The manager owns both objects from then
        // on, and the tests steer and read them through these pointers.
        recorder = rec.get();
        auto play = std::make_unique<FakePlayer>();
        player = play.get();
        manager.setRecorder(std::move(rec));
        manager.setPlayer(std::move(play));
        manager.setVoiceFolder(dir.filePath(QStringLiteral("Library/appdata/chatbuffer")));
    }
    void TearDown() override { Timers::install(nullptr); }

    DeviceResult start(const QString &name)
    {
        // An empty result means success, so it starts out holding an error: a completion that is
        // not called then reads as a failure. The lambda writes to this local, so the completion
        // has to run before the call returns.
        DeviceResult result{DeviceError{}};
        manager.asyncStartRecordingWithFileName(name, [&](DeviceResult r) { result = r; });
        return result;
    }
    struct Stopped
    {
        QString path;
        // -1 marks a completion that did not run, as a failed stop reports 0.
        qint64 duration = -1;
        DeviceResult error;
    };
    // Starts, moves the manual clock and stops, so a recording of any length takes no real time.
    // The file name is the same on each call.
    Stopped recordFor(qint64 ms)
    {
        EXPECT_FALSE(start(QStringLiteral("1700000000123")).has_value());
        timers->advance(ms);
        Stopped stopped;
        manager.asyncStopRecordingWithCompletion([&](const QString &path, qint64 duration, DeviceResult error) {
            stopped = {path, duration, error};
        });
        return stopped;
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualTimerSource> timers;
    FakeRecorder *recorder = nullptr;
    FakePlayer *player = nullptr;
    IMCDDeviceManager manager;
};

} // namespace

TEST_F(DeviceManagerTest, RecordingBecomesAnAmrFileAndTheWavGoes)
{
    const Stopped stopped = recordFor(1500);
    ASSERT_FALSE(stopped.error.has_value()) << stopped.error->code;
    // The duration is in whole seconds, rounded down: 1500 ms and 1900 ms both give 1.
    EXPECT_EQ(stopped.duration, 1);
    EXPECT_TRUE(stopped.path.endsWith(QStringLiteral("chatbuffer/1700000000123.amr")));
    // 6 bytes of AMR file header plus 75 frames of 32 bytes make 2406.
    EXPECT_EQ(QFileInfo(stopped.path).size(), 2406);
    EXPECT_FALSE(QFile::exists(recorder->path)) << "the WAV is replaced by the AMR";
    EXPECT_EQ(manager.currentCategory(), IMCDDeviceManager::Ambient);
    EXPECT_FALSE(manager.isSessionActive());

    EXPECT_EQ(recordFor(1900).duration, 1);
    EXPECT_FALSE(recordFor(1000).error.has_value()) << "exactly the minimum is accepted";
}

TEST_F(DeviceManagerTest, TooShortReportsAtOnceAndStopsASecondLater)
{
    // 990 ms is 10 ms under the minimum. The error arrives at once, while the recorder runs on
    // until the clock has moved another second.
    const Stopped stopped = recordFor(990);
    ASSERT_TRUE(stopped.error.has_value());
    EXPECT_EQ(stopped.error->code, IMCDDeviceManager::kErrorTooShort);
    EXPECT_TRUE(stopped.path.isEmpty());
    EXPECT_EQ(recorder->stops, 0);
    EXPECT_TRUE(manager.isRecording());
    timers->advance(1000);
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_FALSE(manager.isRecording());
    EXPECT_TRUE(QFile::exists(recorder->path)) << "the WAV stays";
    EXPECT_TRUE(QDir(manager.voiceFolder()).entryList({QStringLiteral("*.amr")}).isEmpty());
}

TEST_F(DeviceManagerTest, AStopWithoutAnAmrHandsNoPathOver)
{
    // 2000 ms is long enough, so the error can come only from the file that was not written.
    recorder->writeNothing = true;
    const Stopped stopped = recordFor(2000);
    ASSERT_TRUE(stopped.error.has_value());
    EXPECT_TRUE(stopped.path.isEmpty());
    EXPECT_EQ(stopped.duration, 0);
}

TEST_F(DeviceManagerTest, StartAndStopRefusals)
{
    struct Case
    {
        QString name;
        int code;
    };
    // An empty name, a step to the parent folder and a separator are refused before the recorder
    // starts.
    const Case names[] = {{QString(), 1010}, {QStringLiteral("../x"), 1010}, {QStringLiteral("a/b"), 1010}};
    for (const Case &c : names) {
        const DeviceResult result = start(c.name);
        ASSERT_TRUE(result.has_value()) << c.name.toStdString();
        EXPECT_EQ(result->code, c.code);
    }
    EXPECT_FALSE(manager.isRecording());

    // Starts empty, which reads as success, so the assertion below also proves that the completion
    // ran with an error.
    DeviceResult notBegun;
    manager.asyncStopRecordingWithCompletion([&](const QString &, qint64, DeviceResult e) { notBegun = e; });
    ASSERT_TRUE(notBegun.has_value());
    EXPECT_EQ(notBegun->code, -103);

    // This recording is left running on purpose, so the next start meets a busy recorder.
    ASSERT_FALSE(start(QStringLiteral("one")).has_value());
    const DeviceResult busy = start(QStringLiteral("two"));
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->code, -102);
    EXPECT_TRUE(recorder->path.endsWith(QStringLiteral("one.wav"))) << "the running recording is untouched";
}

TEST_F(DeviceManagerTest, PlaysTheWavTwinAndSwitchesClips)
{
    const Stopped stopped = recordFor(1500);
    ASSERT_FALSE(stopped.error.has_value());
    bool firstDone = false;
    manager.asyncPlayingWithPath(stopped.path, [&](DeviceResult) { firstDone = true; });
    // The twin has the AMR's folder and base name. The stop removed the recorded WAV, so playing
    // has to convert the AMR back first.
    const QString twin = QFileInfo(stopped.path).path() + QStringLiteral("/1700000000123.wav");
    ASSERT_EQ(player->played, QStringList{twin});
    // A 48 byte header and 75 frames of 160 two-byte samples make 24048 bytes.
    EXPECT_EQ(QFileInfo(twin).size(), 48 + 75 * 320);
    EXPECT_EQ(manager.currentCategory(), IMCDDeviceManager::Playback);

    // A second play stops the first without its report; the twin is reused.
    const QDateTime converted = QFileInfo(twin).lastModified();
    DeviceResult secondResult{DeviceError{}};
    manager.asyncPlayingWithPath(stopped.path, [&](DeviceResult r) { secondResult = r; });
    // An unchanged modification time shows that the second play did not write the twin again.
    EXPECT_EQ(QFileInfo(twin).lastModified(), converted);
    // Ends the clip that is current in the player, so just the second completion can run.
    player->finish();
    EXPECT_FALSE(firstDone);
    EXPECT_FALSE(secondResult.has_value());
    EXPECT_FALSE(manager.isPlaying());
    EXPECT_EQ(manager.currentCategory(), IMCDDeviceManager::Ambient);

    DeviceResult missing;
    manager.asyncPlayingWithPath(dir.filePath(QStringLiteral("none.amr")), [&](DeviceResult r) { missing = r; });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->code, -101);
}

TEST_F(DeviceManagerTest, MeterDrivesTheOverlayImages)
{
    EXPECT_EQ(manager.emPeekRecorderVoiceMeter(), 0) << "nothing recorded";
    ASSERT_FALSE(start(QStringLiteral("meter")).has_value());
    recorder->level = 0.3;
    EXPECT_DOUBLE_EQ(manager.emPeekRecorderVoiceMeter(), 0.3);

    // Each image covers a step of 0.05 with its upper end included: 0.05 gives 2, 0.051 gives 3.
    // Zero and below give 1, and 1.0 would come to 21 but is held at 20.
    const QPair<double, int> levels[] = {{0, 1}, {-1, 1}, {0.05, 2}, {0.051, 3}, {0.9, 19}, {0.95, 20}, {1.0, 20}};
    for (const auto &level : levels)
        EXPECT_EQ(IMRecordView::imageNumberForLevel(level.first), level.second) << level.first;
    EXPECT_EQ(IMRecordView::imageNameForLevel(0.05), QStringLiteral("VoiceSearchFeedback002"));

    IMRecordView overlay(QRect(90, 130, 140, 140));
    overlay.setMeter([&] { return manager.emPeekRecorderVoiceMeter(); });
    overlay.recordButtonTouchDown();
    // The overlay reads the meter on a timer, so the clock has to move before the image changes. A
    // level of 0.3 is six steps, which gives image 7.
    timers->advance(50);
    EXPECT_EQ(overlay.currentImageName(), QStringLiteral("VoiceSearchFeedback007"));
    overlay.recordButtonDragOutside();
    EXPECT_TRUE(overlay.textLabel()->property("warning").toBool());
    overlay.recordButtonDragInside();
    EXPECT_FALSE(overlay.textLabel()->property("warning").toBool());
    overlay.recordButtonTouchUpInside();
    EXPECT_FALSE(overlay.isTiming());
}

// The new-message sound is registered with the service that plays it: a service installed
// later, even one that takes the old one's place in memory, registers the file anew.
TEST(DeviceManagerSounds, NewMessageSoundFollowsTheInstalledService)
{
    IMCDDeviceManager manager;
    auto first = std::make_shared<RecordingSoundService>();
    Sounds::install(first);
    EXPECT_NE(manager.playNewMessageSound(), 0u);
    manager.playVibration();
    ASSERT_EQ(first->played().size(), 2);
    EXPECT_TRUE(first->played().at(0).endsWith(QStringLiteral("music.bundle/in.wav")));
    EXPECT_EQ(first->played().at(1), QStringLiteral("vibrate"));

    first.reset();
    auto second = std::make_shared<RecordingSoundService>();
    second->refuseRegistrations = true;
    Sounds::install(second);
    EXPECT_EQ(manager.playNewMessageSound(), 0u) << "a sound that cannot be registered plays nothing";
    EXPECT_TRUE(second->played().isEmpty());

    // Nothing in the test holds the first two services any longer, so a new one may get an address
    // used before. A registration remembered by address alone would then look valid.
    second.reset();
    auto third = std::make_shared<RecordingSoundService>();
    Sounds::install(third);
    manager.playNewMessageSound();
    // The second call may reuse the registration but must still play, so two entries are expected.
    manager.playNewMessageSound();
    EXPECT_EQ(third->played().filter(QStringLiteral("music.bundle/in.wav")).size(), 2);
    Sounds::install(nullptr);
}
