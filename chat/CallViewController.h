#pragma once

#include <QImage>
#include <QList>

#include <memory>
#include <optional>

#include "im/ImCallListener.h"
#include "platform/widgets/ViewController.h"

class CallCamera;
class CallFrameBuffer;
class CallRemoteVideoView;
class CallRingTone;
class ImageView;
class QLabel;
class QPushButton;

// The full-screen voice or video call: the partner and the call's state, answer and reject
// (an incoming call before it is taken) or hang-up, and once established mute, hands-free
// and the running call time. A video call adds the partner's area, the local camera's
// preview and, with "showCallInfo" on, the call statistics. When the call ends the screen
// posts a record of it ("insertCallMessage") and closes, posting "callControllerClose".
// The embedded IM service carries no sound or picture: this is the signalling side.
class CallViewController : public ViewController, public ImCallListener
{
    Q_OBJECT
public:
    static constexpr int kFailureAlertTag = 100;

    CallViewController(const QString &sessionId, const QString &chatter, bool isVideo, bool isIncoming,
                       QWidget *parent = nullptr);
    ~CallViewController() override;

    // The user-defaults switch "showCallInfo".
    static bool isShowCallInfo();

    QString sessionId() const { return m_sessionId; }
    QString chatter() const { return m_chatter; }
    bool isVideo() const { return m_isVideo; }
    bool isIncoming() const { return m_isIncoming; }
    int timeLength() const { return m_timeLength; }
    bool isClosed() const { return m_closed; }
    bool isRinging() const;

    // Views, for tests and screenshots.
    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QWidget *topView() const { return m_topView; }
    QWidget *actionView() const { return m_actionView; }
    QPushButton *silenceButton() const { return m_silenceButton; }
    QPushButton *speakerOutButton() const { return m_speakerOutButton; }
    QPushButton *rejectButton() const { return m_rejectButton; }
    QPushButton *answerButton() const { return m_answerButton; }
    QPushButton *hangupButton() const { return m_hangupButton; }
    CallRemoteVideoView *remoteVideoView() const { return m_remoteView; }
    ImageView *smallView() const { return m_smallView; }
    QWidget *propertyView() const { return m_propertyView; }
    QList<QLabel *> propertyLabels() const { return m_propertyLabels; }

    void answerAction();
    void rejectAction();
    void hangupAction();
    void silenceAction();
    void speakerOutAction();
    void viewTapAction();
    // The buttons of the screen's alerts.
    void alertViewClickedButtonAtIndex(int tag, int buttonIndex);

    // ImCallListener
    void callSessionStatusChanged(const ImCallSession &session, ImCallEndReason reason, const ImError &error) override;

protected:
    void viewDidLoad() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setupSubviews();
    void initializeCamera();
    void layoutSubviews();
    void showActions(bool incomingChoice, bool established);
    void applySilence();
    void applySpeakerOut();
    void timeTimerAction();
    void reloadPropertyData();
    void stopTimers();
    void insertMessageWithStr(const QString &text);
    void cellularCallIncoming();
    void cameraFrame(CallFrameBuffer &frame, const QImage &preview);
    void closeCall();
    void registerAsListener();
    void unregisterAsListener();

    QString m_sessionId;
    QString m_chatter;
    bool m_isVideo = false;
    bool m_isIncoming = false;
    bool m_closed = false;
    int m_timeLength = 0;
    int m_timeTimer = 0;
    int m_propertyTimer = 0;
    std::optional<int> m_audioCategory;
    std::unique_ptr<CallRingTone> m_ring;
    std::unique_ptr<CallCamera> m_camera;
    QImage m_background;

    QLabel *m_statusLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    ImageView *m_headerImageView = nullptr;
    QWidget *m_topView = nullptr;
    QWidget *m_actionView = nullptr;
    QPushButton *m_silenceButton = nullptr;
    QLabel *m_silenceLabel = nullptr;
    QPushButton *m_speakerOutButton = nullptr;
    QLabel *m_speakerOutLabel = nullptr;
    QPushButton *m_rejectButton = nullptr;
    QPushButton *m_answerButton = nullptr;
    QPushButton *m_hangupButton = nullptr;
    CallRemoteVideoView *m_remoteView = nullptr;
    ImageView *m_smallView = nullptr;
    QWidget *m_propertyView = nullptr;
    QList<QLabel *> m_propertyLabels;
    bool m_listening = false;
};
