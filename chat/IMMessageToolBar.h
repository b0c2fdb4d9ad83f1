#pragma once

#include <QPointer>
#include <QWidget>

#include "chat/IMFaceView.h"

class IMChatBarMoreView;
class IMRecordView;
class ImageView;
class QPushButton;
class XHMessageTextView;
struct Notification;

// What the toolbar reports; every operation has an empty default.
class IMMessageToolBarDelegate
{
public:
    virtual ~IMMessageToolBarDelegate() = default;
    virtual void didChangeFrameToHeight(double) {}
    virtual void didStyleChangeToRecord(bool) {}
    virtual void inputTextViewDidBeginEditing(XHMessageTextView *) {}
    virtual void inputTextViewWillBeginEditing(XHMessageTextView *) {}
    virtual void didSendText(const QString &) {}
    virtual void didStartRecordingVoiceAction(QWidget *) {}
    virtual void didCancelRecordingVoiceAction(QWidget *) {}
    virtual void didFinishRecoingVoiceAction(QWidget *) {}
    virtual void didDragOutsideAction(QWidget *) {}
    virtual void didDragInsideAction(QWidget *) {}
};

// The chat's input bar: voice/text switch, growing text field, emoji and more buttons on a
// 46-point row, and below it the emoji panel, the more panel or room for the keyboard. It
// keeps its bottom edge and tells its delegate each new height.
class IMMessageToolBar : public QWidget, public IMFaceDelegate
{
public:
    static constexpr int kRowHeight = 46;
    static constexpr int kMinTextHeight = 36;
    static constexpr int kMaxTextHeight = 200;
    // The notification a platform keyboard posts before it moves: userInfo "beginFrame" and
    // "endFrame" (QRect in screen points) and "duration" (seconds).
    static QString keyboardWillChangeFrameNotification() { return QStringLiteral("UIKeyboardWillChangeFrameNotification"); }

    explicit IMMessageToolBar(const QRect &frame, QWidget *parent = nullptr);
    ~IMMessageToolBar() override;

    static double defaultHeight() { return kRowHeight; }
    void setDelegate(IMMessageToolBarDelegate *delegate) { m_delegate = delegate; }
    void setFrame(const QRect &frame);

    void setMaxTextInputViewHeight(double height);
    double maxTextInputViewHeight() const { return m_maxTextInputViewHeight; }
    // Panels; a panel set before the toolbar is shown replaces the default one.
    void setMoreView(QWidget *view);
    QWidget *moreView() const { return m_moreView; }
    IMFaceView *faceView() const { return m_faceView; }
    IMRecordView *recordView() const { return m_recordView; }
    QWidget *activityButtomView() const { return m_activityButtomView; }
    bool isShowButtomView() const { return m_isShowButtomView; }

    QWidget *toolbarView() const { return m_toolbarView; }
    QPushButton *styleChangeButton() const { return m_styleChangeButton; }
    QPushButton *faceButton() const { return m_faceButton; }
    QPushButton *moreButton() const { return m_moreButton; }
    QPushButton *recordButton() const { return m_recordButton; }
    XHMessageTextView *inputTextView() const { return m_inputTextView; }

    void willShowBottomView(QWidget *view);
    void willShowBottomHeight(double height);
    void willShowKeyboardFromFrame(const QRect &begin, const QRect &end);
    void willShowInputTextViewToHeight(double height);
    double getTextViewContentH(XHMessageTextView *textView) const;
    void buttonAction(QPushButton *button);
    // The send key: sends the text and empties the field.
    void sendCurrentText();

    void recordButtonTouchDown();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();
    void recordDragOutside();
    void recordDragInside();
    void cancelTouchRecord();
    bool endEditing(bool force);

    // IMFaceDelegate
    void selectedFacialView(const QString &face, bool isDelete) override;
    void sendFace() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupSubviews();
    void keyboardWillChangeFrame(const Notification &notification);
    void textDidChange();
    void setVoiceMode(bool voice);
    void layoutRow();
    void removeRecordView();

    IMMessageToolBarDelegate *m_delegate = nullptr;
    QWidget *m_toolbarView = nullptr;
    ImageView *m_backgroundImageView = nullptr;
    QPushButton *m_styleChangeButton = nullptr;
    QPushButton *m_faceButton = nullptr;
    QPushButton *m_moreButton = nullptr;
    QPushButton *m_recordButton = nullptr;
    XHMessageTextView *m_inputTextView = nullptr;
    QPointer<QWidget> m_moreView;
    IMFaceView *m_faceView = nullptr;
    IMRecordView *m_recordView = nullptr;
    // The overlay lives beside the toolbar (the screen shows it); it goes with the toolbar.
    QPointer<QWidget> m_ownedRecordView;
    QPointer<QWidget> m_activityButtomView;
    bool m_isShowButtomView = false;
    bool m_recordInside = false;
    double m_maxTextInputViewHeight = kMaxTextHeight;
    double m_previousTextViewContentHeight = kMinTextHeight;
};
