/*
 * Shows a voice message and loops a loudspeaker animation while its model is marked as playing.
 * setModel picks the frames for the message's side and starts or stops the timer, whose ticks step
 * m_frame through m_frames. The red dot is handed to the bubble's parent widget, so Qt no longer
 * moves, hides or deletes it along with the bubble; placeDot, the move, show and hide handlers and
 * the destructor do that instead. placeDot reads the time label's position, so it has to run after
 * the label has been moved.
 */
#include "chat/IMChatAudioBubbleView.h"

#include <QLabel>
#include <QTimer>

#include "chat/BubbleGeometry.h"
#include "chat/ChatStyle.h"
#include "chat/RouterEvents.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr int kSpeaker = 25;
constexpr int kLabelWidth = 30;
constexpr int kLabelHeight = 15;
constexpr int kDot = 10;

// The two naming patterns differ in more than the side: frame 2 is chat_sender_audio_playing_002
// for the sender but chat_receiver_audio_playing002, without the last underscore, for the
// receiver.
QList<QImage> frames(bool isSender)
{
    QList<QImage> list;
    for (int i = 0; i < 4; ++i)
        list << ChatStyle::image(isSender ? QStringLiteral("chat_sender_audio_playing_00%1").arg(i)
                                          : QStringLiteral("chat_receiver_audio_playing00%1").arg(i));
    return list;
}

QImage fullSpeaker(bool isSender)
{
    return ChatStyle::image(isSender ? QStringLiteral("chat_sender_audio_playing_full")
                                     : QStringLiteral("chat_receiver_audio_playing_full"));
}
} // namespace

IMChatAudioBubbleView::IMChatAudioBubbleView(QWidget *parent)
    : IMChatBaseBubbleView(parent)
    , m_animationImageView(new ImageView(this))
    , m_timeLabel(plainLabel(this))
    , m_isReadView(new QWidget(this))
    , m_animation(new QTimer(this))
{
    m_animationImageView->resize(kSpeaker, kSpeaker);
    m_animationImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeLabel->resize(kLabelWidth, kLabelHeight);
    m_timeLabel->setFont(ChatStyle::boldSystemFont(14));
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
    m_timeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_isReadView->resize(kDot, kDot);
    // The radius is half of kDot, which turns the square into a circle; change the two together.
    m_isReadView->setStyleSheet(QStringLiteral("background-color: red; border-radius: 5px;"));
    m_isReadView->setAttribute(Qt::WA_StyledBackground);
    m_isReadView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_isReadView->hide();
    // Four frames in a cycle of one second.
    m_animation->setInterval(250);
    connect(m_animation, &QTimer::timeout, this, [this] {
        // With four frames the index runs 0, 1, 2, 3 and then 4 % 4 = 0. m_frames is empty until
        // setModel, and qMax keeps the divisor at 1 in that case.
        m_frame = (m_frame + 1) % int(qMax<qsizetype>(1, m_frames.size()));
        showFrame();
    });
}

IMChatAudioBubbleView::~IMChatAudioBubbleView()
{
    // A dot still parented to the bubble is deleted by Qt as its child. One that moved to the
    // parent must be deleted here, and the QPointer is null if the parent has already destroyed
    // it.
    if (m_isReadView && m_isReadView->parentWidget() != this)
        delete m_isReadView;
}

void IMChatAudioBubbleView::setModel(const MessageModel &model)
{
    // The base stores m_model first because stopAudioAnimation reads the side from it. m_frames
    // must likewise be filled before startAudioAnimation shows frame 0.
    IMChatBaseBubbleView::setModel(model);
    m_timeLabel->setText(model.time != 0 ? QStringLiteral("%1'").arg(model.time) : QString());
    m_showsDot = !model.isSender && !model.isPlayed;
    m_frames = frames(model.isSender);
    m_animationImageView->setImage(fullSpeaker(model.isSender));
    if (model.isPlaying)
        startAudioAnimation();
    else
        stopAudioAnimation();
    placeDot();
}

QSizeF IMChatAudioBubbleView::sizeThatFits() const
{
    return QSizeF(BubbleGeometry::kAudioWidth, BubbleGeometry::kAudioHeight);
}

double IMChatAudioBubbleView::heightForBubbleWithObject(const MessageModel &)
{
    return BubbleGeometry::kAudioHeight;
}

void IMChatAudioBubbleView::bubbleViewPressed(const QPointF &)
{
    routeEvent(RouterEvents::audioBubbleTap());
}

void IMChatAudioBubbleView::startAudioAnimation()
{
    m_frame = 0;
    showFrame();
    m_animation->start();
}

void IMChatAudioBubbleView::stopAudioAnimation()
{
    m_animation->stop();
    m_animationImageView->setImage(fullSpeaker(m_model.isSender));
}

bool IMChatAudioBubbleView::isAnimating() const
{
    return m_animation->isActive();
}

void IMChatAudioBubbleView::showFrame()
{
    if (m_frame < m_frames.size())
        m_animationImageView->setImage(m_frames.at(m_frame));
}

void IMChatAudioBubbleView::layoutContent()
{
    // In a bubble 100 wide and 40 high, y is 7 and centre is 19. The sender's speaker goes to x =
    // 62 and its label to (27, 12); the receiver's go to x = 13 and (48, 12).
    const int y = (height() - kSpeaker) / 2;
    const int centre = y + kSpeaker / 2;
    if (m_model.isSender) {
        const int x = width() - 5 - kSpeaker - 8;
        m_animationImageView->move(x, y);
        m_timeLabel->move(x - 5 - kLabelWidth, centre - kLabelHeight / 2);
    } else {
        // A running animation keeps its current frame when the bubble is laid out again.
        if (!m_animation->isActive())
            m_animationImageView->setImage(fullSpeaker(false));
        m_animationImageView->move(13, y);
        m_timeLabel->move(13 + kSpeaker + 10, centre - kLabelHeight / 2);
    }
    placeDot();
}

void IMChatAudioBubbleView::placeDot()
{
    if (!m_isReadView)
        return;
    // Centred on the top edge at the time label's right end.
    const QPoint centre(m_timeLabel->x() + m_timeLabel->width() - 5, 0);
    QWidget *host = parentWidget() ? parentWidget() : this;
    // Reparenting hides a widget in Qt, so the visibility has to be set again further down.
    if (m_isReadView->parentWidget() != host)
        m_isReadView->setParent(host);
    const QPoint inHost = host == this ? centre : mapToParent(centre);
    m_isReadView->move(inHost - QPoint(kDot / 2, kDot / 2));
    // isVisibleTo asks whether the bubble itself is hidden relative to the host, so the dot can be
    // prepared before the host is on screen.
    m_isReadView->setVisible(m_showsDot && isVisibleTo(host == this ? this : host));
    m_isReadView->raise();
}

void IMChatAudioBubbleView::moveEvent(QMoveEvent *)
{
    placeDot();
}

void IMChatAudioBubbleView::showEvent(QShowEvent *)
{
    placeDot();
}

void IMChatAudioBubbleView::hideEvent(QHideEvent *)
{
    // The dot may be a sibling by now and would stay on screen without its bubble. showEvent
    // brings it back through placeDot.
    if (m_isReadView)
        m_isReadView->hide();
}
