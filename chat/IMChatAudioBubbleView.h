#pragma once

#include <QList>
#include <QPointer>

#include "chat/IMChatBaseBubbleView.h"

class ImageView;
class QLabel;
class QTimer;

// A voice message: the loudspeaker, its length and, on other people's messages not yet
// played, a red dot on the bubble's top edge.
class IMChatAudioBubbleView : public IMChatBaseBubbleView
{
public:
    explicit IMChatAudioBubbleView(QWidget *parent = nullptr);
    ~IMChatAudioBubbleView() override;

    void setModel(const MessageModel &model) override;
    QSizeF sizeThatFits() const override;
    static double heightForBubbleWithObject(const MessageModel &model);
    void bubbleViewPressed(const QPointF &point) override;

    void startAudioAnimation();
    void stopAudioAnimation();
    bool isAnimating() const;

    ImageView *animationImageView() const { return m_animationImageView; }
    QLabel *timeLabel() const { return m_timeLabel; }
    // The red dot; it sits in the bubble's parent so it can stand over the top edge.
    QWidget *isReadView() const { return m_isReadView; }
    bool showsUnplayedDot() const { return m_showsDot; }

protected:
    void layoutContent() override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeDot();
    void showFrame();

    ImageView *m_animationImageView = nullptr;
    QLabel *m_timeLabel = nullptr;
    QPointer<QWidget> m_isReadView;
    QTimer *m_animation = nullptr;
    QList<QImage> m_frames;
    int m_frame = 0;
    bool m_showsDot = false;
};
