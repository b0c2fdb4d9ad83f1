/*
 * Declares the panel and the interface it reports to. The panel passes itself to each callback, so
 * one delegate can tell several panels apart.
 */
#pragma once

#include <QWidget>

class QPushButton;
class IMChatBarMoreView;

// All five actions are pure virtual, so an implementer must supply the two call actions even for
// group chats, where no button triggers them.
class IMChatBarMoreViewDelegate
{
public:
    virtual ~IMChatBarMoreViewDelegate() = default;
    virtual void moreViewTakePicAction(IMChatBarMoreView *view) = 0;
    virtual void moreViewPhotoAction(IMChatBarMoreView *view) = 0;
    virtual void moreViewLocationAction(IMChatBarMoreView *view) = 0;
    virtual void moreViewAudioCallAction(IMChatBarMoreView *view) = 0;
    virtual void moreViewVideoCallAction(IMChatBarMoreView *view) = 0;
};

// The panel under the toolbar's more button: photo, location and camera, and in a one-to-one
// chat (type 0) voice and video call. Taps go to the delegate.
class IMChatBarMoreView : public QWidget
{
public:
    // The constructor takes a plain int and compares it with these values, so they are part of the
    // interface.
    enum Type { SingleChat = 0, GroupChat = 1 };
    IMChatBarMoreView(const QRect &frame, int type, QWidget *parent = nullptr);

    // The pointer is not owned: the delegate must outlive the panel or be replaced by null first.
    void setDelegate(IMChatBarMoreViewDelegate *delegate) { m_delegate = delegate; }
    QPushButton *photoButton() const { return m_photoButton; }
    QPushButton *locationButton() const { return m_locationButton; }
    QPushButton *takePicButton() const { return m_takePicButton; }
    // This and videoCallButton() return null unless the type is SingleChat.
    QPushButton *audioCallButton() const { return m_audioCallButton; }
    QPushButton *videoCallButton() const { return m_videoCallButton; }

private:
    void setupSubviewsForType(int type);
    QPushButton *makeButton(const QString &image, int x, int y, void (IMChatBarMoreViewDelegate::*report)(IMChatBarMoreView *));

    IMChatBarMoreViewDelegate *m_delegate = nullptr;
    QPushButton *m_photoButton = nullptr;
    QPushButton *m_locationButton = nullptr;
    QPushButton *m_takePicButton = nullptr;
    QPushButton *m_audioCallButton = nullptr;
    QPushButton *m_videoCallButton = nullptr;
};
