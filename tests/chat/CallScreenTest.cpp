// The voice and video call screen over the embedded IM service: 李四 ("1025") calls from a
// device of his own, the signed-in user "1024" answers, rejects or hangs up on the screen.
#include <QLabel>
#include <QPushButton>

#include "chat/CallCamera.h"
#include "chat/CallFrameBuffer.h"
#include "chat/CallRemoteVideoView.h"
#include "chat/CallTexts.h"
#include "chat/CallViewController.h"
#include "chat/ChatViewController.h"
#include "chat/CellularCallMonitor.h"
#include "chat/voice/IMCDDeviceManager.h"
#include "im/ImCallManager.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"
#include "support/TestUtil.h"

#include "ChatTestSupport.h"

namespace {

// A camera that hands over the pictures a test gives it.
class FakeCallCamera : public CallCamera
{
public:
    // Says yes without looking for hardware, so the video tests run the same on a machine that has
    // no camera.
    bool isAvailable() const override { return true; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

    // A bi-planar picture with two bytes of row padding, like a camera's.
    void deliverBiPlanar(const QByteArray &luma, const QByteArray &pairs, int width, int height)
    {
        // Each row is two bytes longer than its pixels and the padding is 0xEE, a value the sample
        // planes don't hold. A reader that ignores the stride would therefore pull 0xEE into the
        // picture. For 4 x 2 the stride is 6, y has 12 bytes and uv has 6.
        const int stride = width + 2;
        QByteArray y(stride * height, char(0xEE)), uv(stride * ((height + 1) / 2), char(0xEE));
        for (int row = 0; row < height; ++row)
            y.replace(row * stride, width, luma.mid(row * width, width));
        // One U and one V byte serve two columns, rounded up for an odd width: 4 pixels need 4
        // bytes, and 3 pixels also need 4.
        const int pairBytes = 2 * ((width + 1) / 2);
        for (int row = 0; row < (height + 1) / 2; ++row)
            uv.replace(row * stride, pairBytes, pairs.mid(row * pairBytes, pairBytes));
        m_buffer.loadBiPlanar(reinterpret_cast<const uchar *>(y.constData()), stride,
                              reinterpret_cast<const uchar *>(uv.constData()), stride, width, height);
        QImage preview(width, height, QImage::Format_RGB32);
        preview.fill(Qt::darkGreen);
        // The buffer is loaded even when the camera is stopped; only the hand-over depends on
        // m_running. onFrame runs inside this call, so a test can check its effect on the next
        // line without waiting.
        if (m_running && onFrame)
            onFrame(m_buffer, preview);
    }

private:
    // Handed to onFrame by reference and overwritten by the next delivery, so a receiver that
    // needs the bytes later has to copy them.
    CallFrameBuffer m_buffer;
    bool m_running = false;
};

// The length is given because the first byte is zero; without it QByteArray would stop there and
// be empty.
const QByteArray kLuma4x2("\x00\x01\x02\x03\x04\x05\x06\x07", 8);
const QByteArray kPairs4x2("\x64\xC8\x65\xC9", 4); // U 100, V 200, U 101, V 201

// Looks the expected wording up by its key, so the tests check which text is shown and keep
// passing when the wording in the table changes.
QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}

} // namespace

class CallScreenTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        // The defaults file is switched before the base set-up runs, so whatever reads defaults
        // there already reads the new file.
        UserDefaults::useFile(freshDefaultsFile());
        ChatFixture::SetUp();
        PhoneScreen::setSize(320, 568);
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        sounds = std::make_shared<RecordingSoundService>();
        Sounds::install(sounds);
        // Timer time moves only through timers->advance(), so ringing and talk time can be stepped
        // by exact seconds without real waiting.
        timers = std::make_shared<ManualTimerSource>();
        Timers::install(timers);
        // The caller of the factory owns the camera; the fixture keeps only a plain pointer to
        // feed it pictures. That pointer must not be used once the owner is gone, and it stays
        // null as long as nobody asks for a camera, which the voice test checks. The lambda
        // captures the fixture, so TearDown has to replace it.
        CallCameras::factory() = [this] {
            auto made = std::make_unique<FakeCallCamera>();
            camera = made.get();
            return std::unique_ptr<CallCamera>(std::move(made));
        };
        lisi = &world.user(QStringLiteral("1025"));
        root = std::make_unique<ViewController>();
        root->resize(320, 568);
        root->show();
        auto &center = NotificationCenter::defaultCenter();
        // Collects the text and receiver of each posted record, in order. The tests compare the
        // whole list, so a record posted twice fails just like a missing one.
        center.addObserver(&observer, QStringLiteral("insertCallMessage"), [this](const Notification &n) {
            const ImMessage message = n.object.value<ImMessage>();
            records.append(message.bodies.value(0).text);
            recordReceivers.append(message.to);
            // Read, delivered and dated now, so the chat lists it as the latest.
            EXPECT_TRUE(message.isRead);
            EXPECT_EQ(message.deliveryState, ImDeliveryState::Delivered);
            // A minute of tolerance is enough to tell a current date from an unset or wrongly
            // scaled one, and leaves room for a slow run.
            EXPECT_LE(qAbs(message.timestamp - QDateTime::currentMSecsSinceEpoch()), 60000);
        });
        // Counts closings instead of setting a flag, so that the checks for exactly one also catch
        // a screen that announces its closing twice.
        center.addObserver(&observer, QStringLiteral("callControllerClose"), [this](const Notification &) { ++closes; });
    }

    void TearDown() override
    {
        // The order matters: root goes first, and the events it leaves behind are drained while
        // the recording sounds and manual timers are still installed. Only then are these
        // replaced, along with the camera factory that points into this fixture.
        root.reset();
        drainEvents();
        CallCameras::factory() = CallCameras::makeSystemCamera;
        Timers::install(nullptr);
        Sounds::install(nullptr);
        ChatFixture::TearDown();
    }

    ImCallManager &calls() { return app->callManager(); }

    // The screen as the root controller makes and presents it.
    CallViewController *present(const ImCallSession &session, bool isIncoming)
    {
        // The screen is made by its registered name from a property map, so this also covers the
        // registration. If the name yields no screen or one of another class, the cast gives null,
        // nothing is presented, and the caller has to check the result.
        auto *screen = dynamic_cast<CallViewController *>(ScreenRegistry::make(
            QStringLiteral("CallViewController"),
            {{QStringLiteral("sessionId"), session.sessionId},
             {QStringLiteral("chatter"), session.remoteUsername},
             {QStringLiteral("type"), session.type == ImCallType::Video ? QStringLiteral("video") : QStringLiteral("voice")},
             {QStringLiteral("isIncoming"), isIncoming}}));
        if (screen)
            root->presentViewController(screen, false);
        return screen;
    }

    // 李四 calls; the screen opens once the call rings here.
    CallViewController *incoming(ImCallType type = ImCallType::Voice)
    {
        ImError error;
        // The session id is the same on both sides, which is why the id 李四 gets from dialling can
        // be looked up in this user's call manager.
        const ImCallSession dialled = lisi->makeCall(QStringLiteral("1024"), type, 50, &error);
        EXPECT_FALSE(error);
        // The call arrives here through events, so the session isn't there right after dialling.
        // If it never comes, the expectation fails and the method returns null instead of reading
        // an empty optional.
        EXPECT_TRUE(waitUntil([&] { return calls().callSession(dialled.sessionId).has_value(); }));
        const auto session = calls().callSession(dialled.sessionId);
        return session ? present(*session, true) : nullptr;
    }

    CallViewController *outgoing(ImCallType type = ImCallType::Voice)
    {
        ImError error;
        const ImCallSession session = calls().makeCall(QStringLiteral("1025"), type, 50, &error);
        EXPECT_FALSE(error);
        // Events queued by the dialling are delivered before the screen exists, so the screen
        // starts from the session it is given.
        drainEvents();
        return present(session, false);
    }

    // 李四's side of the call: the latest event he received.
    RecordingListener &lisiEvents() { return world.listenerOf(*lisi); }

    bool accepted(CallViewController *screen)
    {
        // Waits for two things: the manager holds the call as accepted, and the screen has reacted
        // by showing the mute button. Checking the manager alone could let a test go on before the
        // screen has handled the event. isVisibleTo() asks about the screen's own layout and
        // doesn't depend on the windows above it.
        return waitUntil([&] {
            const auto session = calls().callSession(screen->sessionId());
            return session && session->status == ImCallStatus::Accepted && screen->silenceButton()->isVisibleTo(screen);
        });
    }

    // Answers on 李四's side an outgoing call of this user.
    void lisiAnswers()
    {
        // 李四 can answer only after the call has reached him, so his recorded events are awaited
        // first. A failed ASSERT leaves just this helper and not the test; the callers notice it
        // because accepted() then fails.
        ASSERT_TRUE(waitUntil([&] { return lisiEvents().count(QStringLiteral("call:5")) > 0; }));
        ASSERT_FALSE(lisi->answerCall(lisiEvents().calls.last().sessionId));
    }

    bool closedWithRecord(const QString &record)
    {
        // True only after exactly one closing, with nothing presented on root any more, and with
        // the given text as the single record. A test with several calls must clear records and
        // closes before each new one.
        return waitUntil([&] { return closes == 1 && root->presentedViewController() == nullptr; })
               && records == QStringList{record};
    }

    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingSoundService> sounds;
    std::shared_ptr<ManualTimerSource> timers;
    // Not owned; set by the factory when a screen asks for a camera.
    FakeCallCamera *camera = nullptr;
    LocalImClient *lisi = nullptr;
    std::unique_ptr<ViewController> root;
    // Serves only as the identity under which the notification handlers are registered.
    QObject observer;
    QStringList records;
    QStringList recordReceivers;
    int closes = 0;
};

TEST(CallTextsTest, CallTimeHasTwoDigitMinutesAndSecondsAndHoursFromTheFirstHour)
{
    const struct
    {
        int seconds;
        // Minutes get a leading zero but hours don't: 3600 gives "1:00:00". The rows stand on both
        // sides of each change, 59 and 60 for the minute, 3599 and 3600 for the hour. The last is
        // 10 hours plus 61 seconds, thus "10:01:01".
        const char *shown;
    } cases[] = {{0, "00:00"},     {5, "00:05"},      {59, "00:59"},     {60, "01:00"},
                 {65, "01:05"},    {3599, "59:59"},   {3600, "1:00:00"}, {3605, "1:00:05"},
                 {36000 + 61, "10:01:01"}};
    for (const auto &c : cases)
        EXPECT_EQ(CallTexts::timeText(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
}

TEST(CallTextsTest, StatisticsLinesCarryTheKeyTextAndTheFigures)
{
    // All figures differ, so two lines in the wrong order or a figure under the wrong text would
    // show. The size line puts the width first: "288/352".
    ImCallStatistics statistics;
    statistics.videoWidth = 288;
    statistics.videoHeight = 352;
    statistics.timeDelay = 40;
    statistics.frameRate = 15;
    statistics.lostCount = 3;
    statistics.localBitrate = 256;
    statistics.remoteBitrate = 300;
    EXPECT_EQ(CallTexts::statisticsLines(statistics),
              (QStringList{text("call.videoSize") + "288/352", text("call.videoTimedelay") + "40",
                           text("call.videoFramerate") + "15", text("call.videoLostcnt") + "3",
                           text("call.videoLocalBitrate") + "256", text("call.videoRemoteBitrate") + "300"}));
}

TEST(CallFrameBufferTest, QuarterTurnReadsEachColumnFromTheBottomAndSwapsTheSize)
{
    // 4 x 2, luma 0..7, one chroma row: U 100 101, V 200 201; two padding bytes per row.
    const uchar luma[] = {0, 1, 2, 3, 0xEE, 0xEE, 4, 5, 6, 7, 0xEE, 0xEE};
    const uchar pairs[] = {100, 200, 101, 201, 0xEE, 0xEE};
    CallFrameBuffer frame;
    frame.loadBiPlanar(luma, 6, pairs, 6, 4, 2);
    // The padding is dropped and the interleaved pairs are split into planes: 8 luma bytes, then
    // both U (0x64, 0x65), then both V (0xC8, 0xC9), 12 bytes in all.
    EXPECT_EQ(frame.picture(), QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x64\x65\xC8\xC9", 12));
    // Two wide and four tall: row i is column i from the bottom up.
    EXPECT_EQ(frame.rotated(), QByteArray("\x04\x00\x05\x01\x06\x02\x07\x03\x64\x65\xC8\xC9", 12));

    // Odd sizes: 3 x 3 with 2 x 2 chroma planes.
    const uchar odd[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Three columns need (3 + 1) / 2 = 2 chroma columns, and likewise 2 rows. U is then 10, 11
    // over 12, 13 and V is 20, 21 over 22, 23.
    const uchar oddPairs[] = {10, 20, 11, 21, 12, 22, 13, 23};
    frame.loadBiPlanar(odd, 3, oddPairs, 4, 3, 3);
    ASSERT_EQ(frame.picture().size(), 9 + 2 * 4);
    // Luma column 0 is 0, 3, 6 and reads 6, 3, 0 from the bottom. The chroma planes turn the same
    // way: U column 0 gives 12, 10 (0x0C, 0x0A) and column 1 gives 13, 11. The length is explicit
    // because the data contains a zero byte.
    EXPECT_EQ(frame.rotated(), QByteArray("\x06\x03\x00\x07\x04\x01\x08\x05\x02"
                                          "\x0C\x0A\x0D\x0B"
                                          "\x16\x14\x17\x15",
                                          17));
}

TEST(CallFrameBufferTest, BufferFollowsEveryChangeOfSize)
{
    // One buffer goes through all sizes, up and down again, so bytes left from a larger picture
    // would show as a wrong size.
    CallFrameBuffer frame;
    const struct
    {
        int width, height;
        qsizetype bytes;
    } sizes[] = {{4, 2, 12}, {352, 288, 352 * 288 * 3 / 2}, {5, 3, 15 + 2 * 6}, {2, 2, 6}};
    for (const auto &s : sizes) {
        QByteArray luma(s.width * s.height, 0), pairs(2 * ((s.width + 1) / 2) * ((s.height + 1) / 2), char(128));
        // The values repeat every 251 bytes, which doesn't divide the width of 352, so
        // neighbouring rows differ and a shifted row would be noticed.
        for (int i = 0; i < luma.size(); ++i)
            luma[i] = char(i % 251);
        frame.loadBiPlanar(reinterpret_cast<const uchar *>(luma.constData()), s.width,
                           reinterpret_cast<const uchar *>(pairs.constData()), 2 * ((s.width + 1) / 2), s.width,
                           s.height);
        EXPECT_EQ(frame.picture().size(), s.bytes) << s.width << "x" << s.height;
        EXPECT_EQ(frame.rotated().size(), s.bytes) << s.width << "x" << s.height;
        EXPECT_EQ(frame.picture().left(luma.size()), luma) << s.width << "x" << s.height;
        // The turned picture ends its luma with the last pixel of the top row.
        EXPECT_EQ(frame.rotated().at(luma.size() - 1), luma.at(s.width - 1)) << s.width << "x" << s.height;
    }
}

TEST(CallFrameBufferTest, RgbPicturesBecomeLumaAndNeutralChroma)
{
    const struct
    {
        QColor colour;
        uchar y;
    } cases[] = {{Qt::white, 255}, {Qt::black, 0}};
    for (const auto &c : cases) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(c.colour);
        CallFrameBuffer frame;
        frame.loadImage(image);
        // Luma covers the full range, 0 for black and 255 for white. A 2 x 2 picture has four luma
        // bytes and a single U and V, both 128 because neither colour has a tint.
        EXPECT_EQ(frame.picture(), QByteArray(4, char(c.y)) + QByteArray(2, char(128))) << c.colour.name().toStdString();
    }
}

TEST_F(CallScreenTest, RegisteredUnderItsNameAndLaidOutAsWaitingOrConnecting)
{
    CallViewController *screen = incoming();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->chatter(), QStringLiteral("1025"));
    EXPECT_EQ(screen->nameLabel()->text(), QStringLiteral("1025"));
    // With plain text, a name that contains markup is shown as typed; QLabel's default would
    // detect and render it as rich text.
    EXPECT_EQ(screen->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(screen->statusLabel()->text(), text("call.waiting"));
    EXPECT_EQ(screen->topView()->geometry(), QRect(0, 0, 320, 150));
    EXPECT_EQ(screen->actionView()->geometry(), QRect(0, 568 - 180, 320, 180));
    // The two buttons mirror each other across the 320 wide screen: reject covers 30 to 130 and
    // answer 190 to 290, each 30 from its edge.
    EXPECT_EQ(screen->answerButton()->geometry(), QRect(160 + 30, 115, 100, 40));
    EXPECT_EQ(screen->rejectButton()->geometry(), QRect(30, 115, 100, 40));
    EXPECT_EQ(screen->silenceButton()->geometry(), QRect(60, 20, 40, 40));
    EXPECT_TRUE(screen->answerButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->rejectButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->hangupButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->silenceButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->speakerOutButton()->isVisibleTo(screen));
    EXPECT_EQ(screen->propertyView(), nullptr);
    shoot(screen, QStringLiteral("call_incoming_voice"));

    screen->rejectAction();
    // The first screen has to be gone before the second call, so that root is free to present
    // again. The second screen is left open, and TearDown destroys it with root.
    ASSERT_TRUE(closedWithRecord(text("call.rejected")));

    CallViewController *dialling = outgoing();
    ASSERT_NE(dialling, nullptr);
    EXPECT_EQ(dialling->statusLabel()->text(), text("call.connecting"));
    EXPECT_TRUE(dialling->hangupButton()->isVisibleTo(dialling));
    EXPECT_EQ(dialling->hangupButton()->geometry(), QRect(60, 115, 200, 40));
    EXPECT_FALSE(dialling->answerButton()->isVisibleTo(dialling));
    EXPECT_FALSE(dialling->isRinging());
}

TEST_F(CallScreenTest, EachEndingLeavesItsRecord)
{
    enum Way { UserRejects, CallerGivesUp, UserCancels, PartnerRejects, PartnerInCall, TalkedThenRejected };
    const struct
    {
        const char *name;
        bool isIncoming;
        Way way;
        const char *record;
        // The reason 李四 must have received last. In the two rows where the partner ends an
        // outgoing call, it is also the reason he passes to endCall.
        ImCallEndReason partnerSees;
    } cases[] = {
        {"rejected here before it was taken", true, UserRejects, "call.rejected", ImCallEndReason::Reject},
        {"caller ends before it was taken", true, CallerGivesUp, "call.cancel", ImCallEndReason::HangupByUser},
        {"own call hung up before it was taken", false, UserCancels, "call.cancel", ImCallEndReason::HangupByUser},
        {"partner rejects", false, PartnerRejects, "call.rejected", ImCallEndReason::Reject},
        {"reason 5 before it was taken", false, PartnerInCall, "call.in", ImCallEndReason(5)},
        {"talked a second, then any reason", true, TalkedThenRejected, "call.over", ImCallEndReason::Reject},
    };
    for (const auto &c : cases) {
        // The rows share one fixture, and closedWithRecord() wants exactly one closing and one
        // record, so the traces of the previous row have to go.
        records.clear();
        recordReceivers.clear();
        closes = 0;
        CallViewController *screen = c.isIncoming ? incoming() : outgoing();
        ASSERT_NE(screen, nullptr) << c.name;
        // Copied while the screen exists, because the id is still needed after the call has ended
        // and the screen has closed.
        const QString id = screen->sessionId();
        switch (c.way) {
        case UserRejects:
            screen->rejectButton()->click();
            break;
        case CallerGivesUp:
            ASSERT_FALSE(lisi->endCall(id, ImCallEndReason::HangupByUser)) << c.name;
            break;
        case UserCancels:
            screen->hangupButton()->click();
            break;
        case PartnerRejects:
        case PartnerInCall:
            ASSERT_TRUE(waitUntil([&] { return lisiEvents().count(QStringLiteral("call:5")) > 0; })) << c.name;
            ASSERT_FALSE(lisi->endCall(lisiEvents().calls.last().sessionId, c.partnerSees)) << c.name;
            break;
        case TalkedThenRejected:
            screen->answerButton()->click();
            ASSERT_TRUE(accepted(screen)) << c.name;
            // The manual timer gives the call one second of talk time. Without this step it would
            // end with zero seconds and leave a different record.
            timers->advance(1000);
            ASSERT_FALSE(lisi->endCall(id, ImCallEndReason::Reject)) << c.name;
            break;
        }
        EXPECT_TRUE(closedWithRecord(text(c.record))) << c.name << ": " << records.join('|').toStdString();
        EXPECT_EQ(recordReceivers, QStringList{QStringLiteral("1025")}) << c.name;
        EXPECT_EQ(lisiEvents().callReasons.last(), c.partnerSees) << c.name;
        // An ended call must also be forgotten by the manager, whichever side ended it.
        EXPECT_FALSE(calls().callSession(id).has_value()) << c.name;
    }
}

TEST_F(CallScreenTest, AnErrorRecordsAFailureAndTheAlertEndsTheCallWithReasonZero)
{
    CallViewController *screen = incoming();
    ASSERT_NE(screen, nullptr);
    ImCallSession session = *calls().callSession(screen->sessionId());
    // The error is passed straight to the screen's handler while the real call stays alive on the
    // service. That is what lets the later steps show that confirming the alert really ends the
    // call for 李四.
    screen->callSessionStatusChanged(session, ImCallEndReason::Hangup, ImError(ImErrorCode::ServerTimeout, "线路中断"));
    EXPECT_EQ(screen->statusLabel()->text(), text("call.connectFailed"));
    EXPECT_EQ(records, QStringList{text("call.failed")});
    EXPECT_FALSE(screen->isRinging());
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].title, text("error"));
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("线路中断"));
    EXPECT_EQ(alerts->shown()[0].buttons, QStringList{text("ok")});
    // The record is already posted but the screen stays open until the alert is answered.
    EXPECT_EQ(closes, 0);

    ASSERT_TRUE(alerts->answer(0));
    // The list still has to hold only the failure: ending the call after the alert must not add a
    // second record.
    ASSERT_TRUE(closedWithRecord(text("call.failed")));
    ASSERT_TRUE(waitUntil([&] { return lisiEvents().count(QStringLiteral("call:0")) == 1; }));
    EXPECT_EQ(lisiEvents().callReasons.last(), ImCallEndReason::Hangup);
}

TEST_F(CallScreenTest, EventsOfAnotherSessionChangeNothing)
{
    CallViewController *screen = incoming();
    ASSERT_NE(screen, nullptr);
    ImCallSession other = *calls().callSession(screen->sessionId());
    // Everything but the id is copied from the real session, so the id alone can make the screen
    // ignore these events.
    other.sessionId = QStringLiteral("call-elsewhere");
    // Four events in all, each status once without and once with an error, since an error takes
    // its own path to the alert.
    for (ImCallStatus status : {ImCallStatus::Accepted, ImCallStatus::Disconnected}) {
        other.status = status;
        screen->callSessionStatusChanged(other, ImCallEndReason::Reject, {});
        screen->callSessionStatusChanged(other, ImCallEndReason::Reject, ImError(ImErrorCode::General, "x"));
    }
    drainEvents();
    // Delayed effects get a chance to appear before the checks: a wrongly started talk timer would
    // fill the time label within these three seconds.
    timers->advance(3000);
    EXPECT_EQ(screen->statusLabel()->text(), text("call.waiting"));
    EXPECT_TRUE(screen->timeLabel()->text().isEmpty());
    EXPECT_FALSE(screen->silenceButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->isRinging());
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(alerts->shown().empty());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(root->presentedViewController(), screen);
}

TEST_F(CallScreenTest, EstablishedCallOffersMuteAndHandsFreeAndRestoresTheAudioCategory)
{
    IMCDDeviceManager &audio = IMCDDeviceManager::sharedInstance();
    // The device manager is shared by the whole process, so the test sets a known category and
    // speaker state first. Playback is what the screen must bring back at the end.
    audio.setupAudioSessionCategory(IMCDDeviceManager::Playback, false);
    audio.setSpeakerOverride(false);
    CallViewController *screen = incoming();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isRinging());
    EXPECT_EQ(sounds->played(), QStringList{Resources::path(QStringLiteral("music.bundle/callRing.wav"))});
    // The ring sounds at once when the screen opens and again within three seconds of timer time,
    // which makes two.
    timers->advance(3000);
    EXPECT_EQ(sounds->played().size(), 2);

    screen->answerButton()->click();
    // Checked right after the click, without waiting: ringing stops and the audio category changes
    // before 李四's side has confirmed the call.
    EXPECT_FALSE(screen->isRinging());
    EXPECT_EQ(audio.currentCategory(), IMCDDeviceManager::PlayAndRecord);
    EXPECT_TRUE(audio.isSessionActive());
    ASSERT_TRUE(accepted(screen));
    EXPECT_EQ(screen->statusLabel()->text(), text("call.speak.direct"));
    EXPECT_FALSE(screen->answerButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->hangupButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->speakerOutButton()->isVisibleTo(screen));

    screen->silenceButton()->click();
    EXPECT_TRUE(calls().callSession(screen->sessionId())->isMuted);
    // Switches back through the action instead of a click, so the button's checked state has to be
    // set by the action itself.
    screen->silenceAction();
    EXPECT_FALSE(calls().callSession(screen->sessionId())->isMuted);
    EXPECT_FALSE(screen->silenceButton()->isChecked());

    screen->speakerOutButton()->click();
    EXPECT_TRUE(audio.isSpeakerOverride());
    EXPECT_TRUE(screen->speakerOutButton()->isChecked());
    screen->speakerOutButton()->click();
    EXPECT_FALSE(audio.isSpeakerOverride());
    shoot(screen, QStringLiteral("call_established_voice"));

    timers->advance(2000);
    EXPECT_EQ(screen->timeLabel()->text(), QStringLiteral("00:02"));
    screen->hangupButton()->click();
    // The old category is back as soon as the hang-up is clicked, while the session's deactivation
    // is checked only after the closing.
    EXPECT_EQ(audio.currentCategory(), IMCDDeviceManager::Playback);
    timers->advance(5000); // the timer stopped with the hang-up
    EXPECT_EQ(screen->timeLabel()->text(), QStringLiteral("00:02"));
    ASSERT_TRUE(closedWithRecord(text("call.over")));
    EXPECT_FALSE(audio.isSessionActive());
}

TEST_F(CallScreenTest, VideoTapHidesBothAreasAndMovesTheStatistics)
{
    // Set before the screen is made, because the statistics panel is expected to exist as soon as
    // the screen is up.
    UserDefaults::standard().setValue(QStringLiteral("showCallInfo"), true);
    CallViewController *screen = outgoing(ImCallType::Video);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->remoteVideoView(), nullptr);
    EXPECT_EQ(screen->remoteVideoView()->geometry(), QRect(0, 0, 320, 568));
    EXPECT_EQ(screen->remoteVideoView()->nameLabel()->text(), QStringLiteral("1025"));
    EXPECT_EQ(screen->remoteVideoView()->nameLabel()->textFormat(), Qt::PlainText);
    // The small picture keeps the proportions of the screen: 80 * 568 / 320 = 142 high. It ends at
    // 310, ten short of the right edge.
    EXPECT_EQ(screen->smallView()->geometry(), QRect(230, 40, 80, 80 * 568 / 320));
    QWidget *panel = screen->propertyView();
    ASSERT_NE(panel, nullptr);
    // The panel sits directly on the action area: 568 - 180 - 90 = 298 at the top, 388 at the
    // bottom.
    EXPECT_EQ(panel->geometry(), QRect(10, 568 - 180 - 90, 300, 90));

    lisiAnswers();
    ASSERT_TRUE(accepted(screen));
    const QList<QLabel *> labels = screen->propertyLabels();
    ASSERT_EQ(labels.size(), 6);
    // No picture has been handed over yet, so these are the starting figures. The labels follow
    // the order of CallTexts::statisticsLines(): 0 is the size, 2 the frame rate, 5 the remote
    // bitrate.
    EXPECT_EQ(labels[0]->text(), text("call.videoSize") + QStringLiteral("352/288"));
    EXPECT_EQ(labels[2]->text(), text("call.videoFramerate") + QStringLiteral("0"));
    EXPECT_EQ(labels[5]->text(), text("call.videoRemoteBitrate") + QStringLiteral("0"));

    screen->viewTapAction();
    EXPECT_TRUE(screen->topView()->isHidden());
    EXPECT_TRUE(screen->actionView()->isHidden());
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. With
    // the action area hidden the panel drops to the screen's end; the second tap puts it back on
    // top of that area.
    EXPECT_EQ(panel->geometry().bottom() + 1, 568);
    shoot(screen, QStringLiteral("call_video_tapped"));
    screen->viewTapAction();
    EXPECT_FALSE(screen->topView()->isHidden());
    EXPECT_FALSE(screen->actionView()->isHidden());
    EXPECT_EQ(panel->geometry().bottom() + 1, screen->actionView()->y());

    screen->hangupAction();
    // The call was answered, but the timers were never advanced, so the talk time is zero and the
    // record is the one for a cancelled call.
    ASSERT_TRUE(closedWithRecord(text("call.cancel")));
}

TEST_F(CallScreenTest, VoiceCallShowsNoStatisticsEvenWhenSwitchedOn)
{
    UserDefaults::standard().setValue(QStringLiteral("showCallInfo"), true);
    CallViewController *screen = outgoing(ImCallType::Voice);
    ASSERT_NE(screen, nullptr);
    lisiAnswers();
    ASSERT_TRUE(accepted(screen));
    timers->advance(4000);
    EXPECT_EQ(screen->propertyView(), nullptr);
    EXPECT_EQ(screen->remoteVideoView(), nullptr);
    EXPECT_EQ(camera, nullptr);
    // Looks through every label of the screen, so statistics placed outside the panel would be
    // found too.
    for (QLabel *label : screen->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().startsWith(text("call.videoSize"))) << label->text().toStdString();
    screen->viewTapAction();
    // The tap hides the areas in a video call only; a voice call has no picture to uncover.
    EXPECT_FALSE(screen->topView()->isHidden());
}

TEST_F(CallScreenTest, CameraPicturesLeaveOnlyWhileAcceptedTurnedAndTwoByFour)
{
    UserDefaults::standard().setValue(QStringLiteral("showCallInfo"), true);
    CallViewController *screen = incoming(ImCallType::Video);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(camera, nullptr);
    // The camera runs while the call is still ringing, so the user sees the own picture before
    // answering, though none of it may be sent yet.
    EXPECT_TRUE(camera->isRunning());
    camera->deliverBiPlanar(kLuma4x2, kPairs4x2, 4, 2);
    EXPECT_FALSE(screen->smallView()->image().isNull());

    screen->answerAction();
    ASSERT_TRUE(accepted(screen));
    // Nothing was handed over while ringing: the figures are those of no picture.
    const QList<QLabel *> labels = screen->propertyLabels();
    // The label objects are fetched once and read again further down, so the panel has to update
    // them in place.
    EXPECT_EQ(labels[0]->text(), text("call.videoSize") + QStringLiteral("352/288"));
    EXPECT_EQ(labels[2]->text(), text("call.videoFramerate") + QStringLiteral("0"));

    camera->deliverBiPlanar(kLuma4x2, kPairs4x2, 4, 2);
    const ImCallStatistics statistics = calls().statistics(screen->sessionId());
    // The 4 x 2 picture is turned a quarter before it is handed to the call, so the service sees
    // it 2 wide and 4 high.
    EXPECT_EQ(statistics.videoWidth, 2);
    EXPECT_EQ(statistics.videoHeight, 4);
    // The panel's labels are checked only after two seconds of timer time, in which it has to pick
    // up the new figures. The same two seconds count as talk time and make the final record
    // "call.over".
    timers->advance(2000);
    EXPECT_EQ(labels[0]->text(), text("call.videoSize") + QStringLiteral("2/4"));
    EXPECT_EQ(labels[2]->text(), text("call.videoFramerate") + QStringLiteral("15"));
    shoot(screen, QStringLiteral("call_video_established"));

    screen->hangupAction();
    ASSERT_TRUE(closedWithRecord(text("call.over")));
}

TEST_F(CallScreenTest, CellularCallEndsTheCallWithoutARecord)
{
    CallViewController *screen = outgoing();
    ASSERT_NE(screen, nullptr);
    lisiAnswers();
    ASSERT_TRUE(accepted(screen));
    CellularCallMonitor::shared().reportIncomingCall();
    // closedWithRecord() can't be used here because it requires one record, and this ending must
    // leave none.
    ASSERT_TRUE(waitUntil([&] { return closes == 1 && root->presentedViewController() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return lisiEvents().count(QStringLiteral("call:0")) == 1; }));
    EXPECT_EQ(lisiEvents().callReasons.last(), ImCallEndReason::HangupByUser);
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(CallScreenTest, RefusedEndRequestClosesAtOnce)
{
    CallViewController *screen = outgoing();
    ASSERT_NE(screen, nullptr);
    // The call is gone on the service (the partner left), the event not yet here.
    lisiAnswers();
    ASSERT_TRUE(accepted(screen));
    // Ends the call on the service in 李四's name, past his client. No events are drained before the
    // hang-up, so the screen still believes in a call that the service no longer has.
    world.service->endCall(QStringLiteral("1025"), screen->sessionId(), ImCallEndReason::HangupByUser);
    screen->hangupAction();
    // Checked without waiting: with the end request refused, no closing event can be relied on, so
    // the screen has to close by itself.
    EXPECT_TRUE(screen->isClosed());
    ASSERT_TRUE(waitUntil([&] { return closes == 1 && root->presentedViewController() == nullptr; }));
    EXPECT_TRUE(records.isEmpty());
}

// Stands in for the root controller: presents a ringing incoming call over the top screen.
class IncomingCallPresenter : public ImCallListener
{
public:
    explicit IncomingCallPresenter(NavigationController *navigation)
        : m_navigation(navigation)
    {
    }
    void callSessionStatusChanged(const ImCallSession &session, ImCallEndReason, const ImError &) override
    {
        // The listener hears every status change of every call. Only an incoming call that has
        // just become connected opens a screen, so later changes and own calls pass by.
        if (session.status != ImCallStatus::Connected || !session.isIncoming)
            return;
        screen = dynamic_cast<CallViewController *>(ScreenRegistry::make(
            QStringLiteral("CallViewController"), {{QStringLiteral("sessionId"), session.sessionId},
                                                   {QStringLiteral("chatter"), session.remoteUsername},
                                                   {QStringLiteral("type"), QStringLiteral("voice")},
                                                   {QStringLiteral("isIncoming"), true}}));
        m_navigation->topViewController()->presentViewController(screen, false);
    }
    // Becomes null by itself when the screen is deleted, so the test can wait on it both for the
    // opening and for the end.
    QPointer<CallViewController> screen;

private:
    // Not owned; the navigation has to outlive the presenter.
    NavigationController *m_navigation;
};

TEST_F(CallScreenTest, WalkLisiCallsAndTheRecordLandsInTheChat)
{
    UserDefaults::standard().setValue(QStringLiteral("loginUserId"), 1024);
    UserDefaults::standard().setValue(QStringLiteral("loginUserRealName"), QStringLiteral("张三"));
    addMiniUser(1025, QStringLiteral("李四"));
    auto *home = new ViewController;
    auto navigation = std::make_unique<NavigationController>(home);
    navigation->resize(320, 568);
    navigation->show();
    // home is already inside the navigation at this point, which the push relies on to find where
    // the chat goes.
    auto *chatScreen = dynamic_cast<ChatViewController *>(ScreenRegistry::push(
        home, QStringLiteral("ChatViewController"),
        {{QStringLiteral("chatter"), QStringLiteral("1025")}, {QStringLiteral("conversationType"), 0},
         {QStringLiteral("title"), QStringLiteral("李四")}},
        false));
    ASSERT_NE(chatScreen, nullptr);
    drainEvents();
    IncomingCallPresenter presenter(navigation.get());
    calls().addListener(&presenter);

    ImError error;
    lisi->makeCall(QStringLiteral("1024"), ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    ASSERT_TRUE(waitUntil([&] { return presenter.screen != nullptr; }));
    calls().removeListener(&presenter); // the call screen listens from here on
    CallViewController *screen = presenter.screen;
    EXPECT_EQ(screen->statusLabel()->text(), text("call.waiting"));
    shoot(navigation.get(), QStringLiteral("call_walk_1_waiting"));

    screen->answerButton()->click();
    ASSERT_TRUE(accepted(screen));
    timers->advance(5000);
    EXPECT_EQ(screen->timeLabel()->text(), QStringLiteral("00:05"));
    shoot(navigation.get(), QStringLiteral("call_walk_2_talking"));

    screen->hangupButton()->click();
    // A null pointer here shows that the screen was really deleted and not just hidden. The local
    // screen variable is invalid from then on.
    ASSERT_TRUE(waitUntil([&] { return presenter.screen == nullptr && closes == 1; }));
    EXPECT_EQ(lisiEvents().callReasons.last(), ImCallEndReason::HangupByUser);
    // The time limit lies one millisecond ahead, so a record dated in the current millisecond
    // still falls before it.
    const QList<ImMessage> stored = chat().loadMessages(QStringLiteral("1025"), QDateTime::currentMSecsSinceEpoch() + 1, 10);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.last().bodies.value(0).text, text("call.over"));
    ASSERT_TRUE(waitUntil([&] { return !chatScreen->dataSource().isEmpty(); }));
    const auto &row = chatScreen->dataSource().last();
    // The list mixes time rows with messages, and only a message row may be read through its
    // model, hence the check first.
    ASSERT_FALSE(row.isTime());
    EXPECT_EQ(row.model->message.bodies.value(0).text, text("call.over"));
    EXPECT_EQ(row.model->message.conversationChatter, QStringLiteral("1025"));
    shoot(navigation.get(), QStringLiteral("call_walk_3_record"));
}
