/*
 * Drives one call from loading the screen to dismissing it. Button clicks, call status changes,
 * camera frames and cellular calls come in as separate events, and their handlers do nothing once
 * m_closed is set. Status changes choose the status text, the visible buttons and the timers,
 * while the user's actions go out through the call manager. The ways of ending the call meet in
 * closeCall(), which tears down the video parts at once and leaves unregistering and dismissal to
 * a later turn of the event loop.
 */
#include "chat/CallViewController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "chat/CallCamera.h"
#include "chat/CallFrameBuffer.h"
#include "chat/CallRemoteVideoView.h"
#include "chat/CallRingTone.h"
#include "chat/CallTexts.h"
#include "chat/ChatStyle.h"
#include "chat/CellularCallMonitor.h"
#include "chat/voice/IMCDDeviceManager.h"
#include "im/ImCallManager.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcCall, "exh.chat.call")

namespace {

constexpr int kTopHeight = 150;
constexpr int kActionHeight = 180;
// Three rows of 30 pixels, which hold the six statistics labels in two columns.
constexpr int kPropertyHeight = 90;

ImCallManager &calls()
{
    return ImClient::shared().callManager();
}

QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}

QLabel *whiteLabel(QWidget *parent, double points)
{
    auto *label = plainLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ChatStyle::systemFont(points));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QPushButton *imageButton(QWidget *parent, const QString &image)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setFlat(true);
    QIcon icon;
    // The button is checkable, so Qt shows the plain image while it is off and the "_h" image
    // while it is on, with no code to swap them.
    icon.addPixmap(QPixmap::fromImage(Resources::image(image)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(Resources::image(image + QStringLiteral("_h"))), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(40, 40));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

QPushButton *titleButton(QWidget *parent, const char *key)
{
    auto *button = new QPushButton(text(key), parent);
    button->setFont(ChatStyle::systemFont(15));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgb(191,48,49); border: none; }"
                                         "QPushButton:pressed { background: rgb(150,36,37); }"));
    return button;
}

} // namespace

CallViewController::CallViewController(const QString &sessionId, const QString &chatter, bool isVideo, bool isIncoming,
                                       QWidget *parent)
    : ViewController(parent)
    , m_sessionId(sessionId)
    , m_chatter(chatter)
    , m_isVideo(isVideo)
    , m_isIncoming(isIncoming)
    , m_ring(std::make_unique<CallRingTone>())
{
    registerAsListener();
    connect(&CellularCallMonitor::shared(), &CellularCallMonitor::incomingCall, this,
            [this] { cellularCallIncoming(); });
}

CallViewController::~CallViewController()
{
    // Covers a screen destroyed without closeCall(): the camera and the screen timers hold
    // callbacks that use this object, so they are stopped before its members go.
    if (m_camera)
        m_camera->stop();
    m_ring->stop();
    stopTimers();
    unregisterAsListener();
}

bool CallViewController::isShowCallInfo()
{
    return UserDefaults::standard().boolForKey(QStringLiteral("showCallInfo"));
}

bool CallViewController::isRinging() const
{
    return m_ring->isRinging();
}

void CallViewController::registerAsListener()
{
    // Removing first means that a second call cannot leave the screen registered twice, which
    // would handle each status change twice.
    calls().removeListener(this);
    calls().addListener(this);
    m_listening = true;
}

void CallViewController::unregisterAsListener()
{
    // Both the deferred part of closeCall() and the destructor come here; the flag lets only the
    // first of them remove the listener.
    if (!m_listening)
        return;
    m_listening = false;
    calls().removeListener(this);
}

// ---- views

void CallViewController::viewDidLoad()
{
    setupSubviews();
    if (m_isVideo) {
        initializeCamera();
        if (m_camera)
            m_camera->start();
        // The camera preview was created after the two bars and would lie over them where they
        // overlap, so the bars are raised again, and the statistics panel last to stay in front.
        m_topView->raise();
        m_actionView->raise();
        if (m_propertyView)
            m_propertyView->raise();
    }
    if (m_isIncoming) {
        m_statusLabel->setText(text("call.waiting"));
        showActions(true, false);
        // The ring tone is this screen's choice: an incoming call rings until it is taken,
        // refused or ends.
        m_ring->begin();
    } else {
        m_statusLabel->setText(text("call.connecting"));
        showActions(false, false);
    }
    layoutSubviews();
}

void CallViewController::setupSubviews()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_background = Resources::image(QStringLiteral("callBg"));

    m_topView = new QWidget(this);
    m_statusLabel = whiteLabel(m_topView, 15);
    m_timeLabel = whiteLabel(m_topView, 12);
    m_headerImageView = new ImageView(m_topView);
    m_headerImageView->setImage(Resources::image(QStringLiteral("chatListCellHead")));
    m_nameLabel = whiteLabel(m_topView, 14);
    m_nameLabel->setText(m_chatter);

    m_actionView = new QWidget(this);
    m_silenceButton = imageButton(m_actionView, QStringLiteral("call_silence"));
    connect(m_silenceButton, &QPushButton::clicked, this, [this] { applySilence(); });
    m_silenceLabel = whiteLabel(m_actionView, 13);
    m_silenceLabel->setText(text("call.silence"));
    m_speakerOutButton = imageButton(m_actionView, QStringLiteral("call_out"));
    connect(m_speakerOutButton, &QPushButton::clicked, this, [this] { applySpeakerOut(); });
    m_speakerOutLabel = whiteLabel(m_actionView, 13);
    m_speakerOutLabel->setText(text("call.speaker"));
    m_rejectButton = titleButton(m_actionView, "call.reject");
    connect(m_rejectButton, &QPushButton::clicked, this, [this] { rejectAction(); });
    m_answerButton = titleButton(m_actionView, "call.answer");
    connect(m_answerButton, &QPushButton::clicked, this, [this] { answerAction(); });
    m_hangupButton = titleButton(m_actionView, "call.hangup");
    connect(m_hangupButton, &QPushButton::clicked, this, [this] { hangupAction(); });
    // Everything in the bar starts hidden, labels included; showActions() then decides what the
    // current state of the call shows.
    for (QWidget *element : m_actionView->findChildren<QWidget *>())
        element->hide();
}

void CallViewController::initializeCamera()
{
    m_remoteView = new CallRemoteVideoView(m_chatter, this);
    m_remoteView->lower();
    m_smallView = new ImageView(this);
    m_smallView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_smallView->setBackgroundColor(Qt::transparent);

    m_camera = CallCameras::make();
    if (m_camera && m_camera->isAvailable()) {
        m_camera->onFrame = [this](CallFrameBuffer &frame, const QImage &preview) { cameraFrame(frame, preview); };
        // The error handler holds a guarded pointer, so an error reported after the screen is
        // destroyed shows no alert.
        QPointer<CallViewController> guard(this);
        m_camera->onError = [guard](const QString &reason) {
            if (!guard)
                return;
            AlertRequest alert;
            alert.title = text("error");
            alert.message = reason;
            alert.buttons = {text("ok")};
            Alerts::presenter().present(std::move(alert));
        };
    } else {
        // No camera on this machine: the call goes on without a local picture.
        m_camera.reset();
    }

    m_propertyView = new QWidget(this);
    // One label for each line of CallTexts::statisticsLines(), matched by index; a line added
    // there needs a label here and room in the panel.
    for (int i = 0; i < 6; ++i) {
        auto *label = plainLabel(m_propertyView);
        label->setFont(ChatStyle::systemFont(12));
        label->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
        m_propertyLabels.append(label);
    }
    m_propertyView->setVisible(isShowCallInfo());
}

void CallViewController::layoutSubviews()
{
    // A resize can come before viewDidLoad() has made the views; the layout is then done at the
    // end of viewDidLoad().
    if (!m_topView)
        return;
    const int W = width(), H = height();
    m_topView->setGeometry(0, 0, W, kTopHeight);
    m_statusLabel->setGeometry(10, 20, W - 20, 20);
    m_timeLabel->setGeometry(0, 40, W, 15);
    m_headerImageView->setGeometry((W - 50) / 2, 60, 50, 50);
    m_nameLabel->setGeometry(0, 115, W, 20);

    // K is half the width and L the inset that centres a 40-pixel button in one half. At a width
    // of 320, K is 160 and L is 60, so the buttons start at 60 and 220.
    const int K = W / 2, L = (K - 40) / 2;
    m_actionView->setGeometry(0, H - kActionHeight, W, kActionHeight);
    m_silenceButton->setGeometry(L, 20, 40, 40);
    m_silenceLabel->setGeometry(30, 65, K - 60, 20);
    m_speakerOutButton->setGeometry(K + L, 20, 40, 40);
    m_speakerOutLabel->setGeometry(K + 30, 65, K - 60, 20);
    m_rejectButton->setGeometry((K - 100) / 2, 115, 100, 40);
    m_answerButton->setGeometry(K + (K - 100) / 2, 115, 100, 40);
    m_hangupButton->setGeometry((W - 200) / 2, 115, 200, 40);

    if (m_remoteView)
        m_remoteView->setGeometry(0, 0, W, H);
    // The preview has the proportions of the screen: at 320 by 480 it is 80 wide and 80 * 480 /
    // 320 = 120 high. A width of zero is left out because it is the divisor.
    if (m_smallView && W > 0)
        m_smallView->setGeometry(W - 90, 40, 80, 80 * H / W);
    if (m_propertyView) {
        // The panel stands on the action bar, or on the bottom edge while a tap has hidden the
        // bar. At a height of 480 its top is 300 - 90 = 210 or 480 - 90 = 390. isHidden() is used
        // because isVisible() is also false while the screen itself is not shown yet.
        const int bottom = m_actionView->isHidden() ? H : m_actionView->y();
        m_propertyView->setGeometry(10, bottom - kPropertyHeight, W - 20, kPropertyHeight);
        const int labelWidth = (W - 40) / 2;
        // Even indexes go to the left column and odd ones to the right. At a width of 320 a label
        // is 140 wide, so label 3 is at x = 5 + 150 = 155 and y = 30.
        for (int i = 0; i < m_propertyLabels.size(); ++i)
            m_propertyLabels[i]->setGeometry(5 + (i % 2) * (labelWidth + 10), (i / 2) * 30, labelWidth, 30);
    }
}

void CallViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutSubviews();
}

void CallViewController::paintEvent(QPaintEvent *event)
{
    ViewController::paintEvent(event);
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), QColor(40, 44, 52));
    else
        painter.drawImage(rect(), m_background);
}

void CallViewController::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release in an open video call toggles the controls, and accepting it
    // keeps it from going on to the parent widget. Other releases take the base class's path.
    if (m_isVideo && !m_closed && event->button() == Qt::LeftButton) {
        viewTapAction();
        event->accept();
        return;
    }
    ViewController::mouseReleaseEvent(event);
}

// Three combinations are used: (true, false) for an incoming call that waits, (false, false) for
// an outgoing one that connects, and (false, true) once established. Hang-up is the opposite of
// answer and reject, so one of the two sets is always chosen.
void CallViewController::showActions(bool incomingChoice, bool established)
{
    m_answerButton->setVisible(incomingChoice);
    m_rejectButton->setVisible(incomingChoice);
    m_hangupButton->setVisible(!incomingChoice);
    for (QWidget *element : {static_cast<QWidget *>(m_silenceButton), static_cast<QWidget *>(m_silenceLabel),
                             static_cast<QWidget *>(m_speakerOutButton), static_cast<QWidget *>(m_speakerOutLabel)})
        element->setVisible(established);
}

// ---- call state

void CallViewController::callSessionStatusChanged(const ImCallSession &session, ImCallEndReason reason,
                                                  const ImError &error)
{
    // Changes of other calls are told apart by session id. A change that arrives between
    // closeCall() and the deferred unregistering is dropped, since views have been deleted by
    // then.
    if (m_closed || session.sessionId != m_sessionId)
        return;
    // Any change of this call ends the hint and the ring, even a status that the switch below
    // passes over.
    hideHud();
    m_ring->stop();
    // An error is handled before the status and does not close the screen: the failure is
    // recorded, and the call is ended when a button of the alert is pressed.
    if (error) {
        m_statusLabel->setText(text("call.connectFailed"));
        insertMessageWithStr(text("call.failed"));
        // The alert can outlast the screen, so its handler checks that the screen still exists.
        QPointer<CallViewController> guard(this);
        AlertRequest alert;
        alert.title = text("error");
        alert.message = error.description;
        alert.buttons = {text("ok")};
        alert.onButton = [guard](int index, const QStringList &) {
            if (guard)
                guard->alertViewClickedButtonAtIndex(kFailureAlertTag, index);
        };
        Alerts::presenter().present(std::move(alert));
        return;
    }
    switch (session.status) {
    case ImCallStatus::Disconnected:
        m_statusLabel->setText(text("call.suspended"));
        // m_timeLength decides first: after 12 counted seconds the record is "call.over" whatever
        // the reason, while at 0 the reason picks the text.
        insertMessageWithStr(StringTable::text(CallTexts::recordKey(m_timeLength, reason)));
        closeCall();
        break;
    case ImCallStatus::Accepted:
        m_statusLabel->setText(StringTable::text(CallTexts::establishedStatusKey(session.connectType)));
        // Counting starts from zero at acceptance. The old timer is stopped first, because a
        // repeated Accepted would otherwise leave two timers adding seconds.
        m_timeLength = 0;
        stopScreenTimer(m_timeTimer);
        m_timeTimer = startScreenTimer(1000, true, [this] { timeTimerAction(); });
        showActions(false, true);
        if (m_propertyView && isShowCallInfo()) {
            // Filled at once, since the timer brings the first refresh only after two seconds.
            reloadPropertyData();
            stopScreenTimer(m_propertyTimer);
            m_propertyTimer = startScreenTimer(2000, true, [this] { reloadPropertyData(); });
        }
        break;
    default:
        break;
    }
}

void CallViewController::timeTimerAction()
{
    // The call time is a count of timer ticks, not a clock difference. The label changes first at
    // "00:01", and the 65th tick shows "01:05".
    ++m_timeLength;
    m_timeLabel->setText(CallTexts::timeText(m_timeLength));
}

void CallViewController::reloadPropertyData()
{
    const QStringList lines = CallTexts::statisticsLines(calls().statistics(m_sessionId));
    // Bounded by both lists, so an emptied label list after closeCall() means nothing is written.
    for (int i = 0; i < m_propertyLabels.size() && i < lines.size(); ++i)
        m_propertyLabels[i]->setText(lines[i]);
}

void CallViewController::stopTimers()
{
    stopScreenTimer(m_timeTimer);
    stopScreenTimer(m_propertyTimer);
    m_timeTimer = 0;
    m_propertyTimer = 0;
}

void CallViewController::insertMessageWithStr(const QString &str)
{
    // The record is a text message made on this side, in the chat with the partner and from the
    // logged-in user. It is marked read and delivered and posted as a notification; it is not
    // handed to the chat manager here.
    ImMessage message = ImMessage::make(m_chatter, ImConversationType::Chat, ImMessageBody::textBody(str));
    message.from = ImClient::shared().chatManager().loginInfo().value(QStringLiteral("username")).toString();
    message.timestamp = QDateTime::currentMSecsSinceEpoch();
    message.isRead = true;
    message.deliveryState = ImDeliveryState::Delivered;
    NotificationCenter::defaultCenter().post(QStringLiteral("insertCallMessage"), QVariant::fromValue(message));
}

// ---- user actions

void CallViewController::answerAction()
{
    if (m_closed)
        return;
    showHint(text("call.init"));
    m_ring->stop();
    IMCDDeviceManager &audio = IMCDDeviceManager::sharedInstance();
    // Remembered before the switch to PlayAndRecord so that hangupAction() can put it back. It
    // stays empty for a call that was not answered here, such as an outgoing one.
    m_audioCategory = audio.currentCategory();
    if (audio.currentCategory() != IMCDDeviceManager::PlayAndRecord)
        audio.setupAudioSessionCategory(IMCDDeviceManager::PlayAndRecord, true);
    calls().answerCall(m_sessionId);
}

void CallViewController::rejectAction()
{
    if (m_closed)
        return;
    stopScreenTimer(m_timeTimer);
    m_timeTimer = 0;
    m_ring->stop();
    showHint(text("call.rejected"));
    // A false result leaves the screen open, and a later Disconnected change can still close it.
    // If endCall() reports a change before it returns and that closes the screen, this closeCall()
    // does nothing.
    if (calls().endCall(m_sessionId, ImCallEndReason::Reject))
        closeCall();
}

void CallViewController::hangupAction()
{
    if (m_closed)
        return;
    if (m_remoteView)
        m_remoteView->hide();
    stopTimers();
    m_ring->stop();
    showHint(text("call.dealloc"));
    // Set only if answerAction() ran; an outgoing call has no earlier category to restore.
    if (m_audioCategory) {
        IMCDDeviceManager::sharedInstance().setupAudioSessionCategory(*m_audioCategory, true);
    }
    if (calls().endCall(m_sessionId, ImCallEndReason::HangupByUser))
        closeCall();
}

void CallViewController::silenceAction()
{
    if (!m_closed)
        m_silenceButton->click(); // toggles, then applySilence()
}

void CallViewController::applySilence()
{
    // The button has already toggled when clicked is emitted, so isChecked() is the new state and
    // no second flag has to be kept in step.
    if (!m_closed)
        calls().markCallSession(m_sessionId, m_silenceButton->isChecked());
}

void CallViewController::speakerOutAction()
{
    if (!m_closed)
        m_speakerOutButton->click(); // toggles, then applySpeakerOut()
}

void CallViewController::applySpeakerOut()
{
    if (m_closed)
        return;
    IMCDDeviceManager &audio = IMCDDeviceManager::sharedInstance();
    audio.setSpeakerOverride(m_speakerOutButton->isChecked());
    audio.setupAudioSessionCategory(audio.currentCategory(), true);
}

void CallViewController::viewTapAction()
{
    if (!m_isVideo || !m_topView)
        return;
    // Each bar flips its own hidden flag, so two taps bring both back to where they were.
    m_topView->setVisible(m_topView->isHidden());
    m_actionView->setVisible(m_actionView->isHidden());
    // The statistics panel's place depends on whether the action bar is hidden, so it has to move
    // with each tap.
    layoutSubviews();
}

void CallViewController::alertViewClickedButtonAtIndex(int tag, int)
{
    // The button index is not looked at: whichever button closes the failure alert ends the call.
    // The tag keeps other alerts from doing so.
    if (tag != kFailureAlertTag || m_closed)
        return;
    calls().endCall(m_sessionId, ImCallEndReason::Hangup);
    closeCall();
}

void CallViewController::cellularCallIncoming()
{
    if (m_closed)
        return;
    qCInfo(lcCall) << "Call is incoming";
    stopScreenTimer(m_timeTimer);
    m_timeTimer = 0;
    m_ring->stop();
    // The result is not checked, unlike in rejectAction() and hangupAction(): the screen closes
    // for a cellular call even if ending the session fails.
    calls().endCall(m_sessionId, ImCallEndReason::HangupByUser);
    closeCall();
}

void CallViewController::cameraFrame(CallFrameBuffer &frame, const QImage &preview)
{
    if (m_closed)
        return;
    // The local preview is shown from the first frame, also while the call is still waiting or
    // connecting.
    if (m_smallView)
        m_smallView->setImage(preview);
    // Pictures leave the phone only while the call is accepted.
    const std::optional<ImCallSession> session = calls().callSession(m_sessionId);
    if (!session || session->status != ImCallStatus::Accepted || frame.picture().isEmpty())
        return;
    // Turned only after the checks above, so frames that are not sent cost no rotation. A 640 by
    // 480 picture goes out as 480 wide and 640 high.
    const QByteArray &turned = frame.rotated();
    // Turned a quarter, the picture is as wide as the camera's was tall.
    calls().processCameraFrame(m_sessionId, turned, frame.height(), frame.width());
}

// ---- closing

void CallViewController::closeCall()
{
    if (m_closed)
        return;
    // Set before the teardown, so a handler reached from one of the steps below finds the call
    // closed and returns.
    m_closed = true;
    if (m_remoteView)
        m_remoteView->hide();
    // The labels are children of the panel and are deleted with it, so the list is cleared too.
    // The null pointer tells layoutSubviews() to skip the panel.
    delete m_propertyView;
    m_propertyView = nullptr;
    m_propertyLabels.clear();
    hideHud();
    stopTimers();
    m_ring->stop();
    if (m_camera) {
        // The camera stops before the preview is deleted, because its frames are drawn there.
        m_camera->stop();
        m_camera.reset();
    }
    delete m_smallView;
    m_smallView = nullptr;
    delete m_remoteView;
    m_remoteView = nullptr;

    QPointer<CallViewController> guard(this);
    // Deferred so that the click or status callback that led here can return before the screen is
    // unregistered and dismissed. The application is the context object, not the screen, so the
    // audio step and the notification still happen if the screen is destroyed first.
    QTimer::singleShot(0, QCoreApplication::instance(), [guard] {
        IMCDDeviceManager &audio = IMCDDeviceManager::sharedInstance();
        audio.setupAudioSessionCategory(audio.currentCategory(), false);
        if (guard)
            guard->unregisterAsListener();
        NotificationCenter::defaultCenter().post(QStringLiteral("callControllerClose"));
        // Tested again because a receiver of the notification may have destroyed the screen.
        if (guard)
            guard->dismissViewController(true);
    });
}
