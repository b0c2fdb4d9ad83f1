/*
 * Builds a panel of flat icon buttons whose number and height depend on the chat type. The
 * constructor applies the frame first, because the column spacing is computed from the width, and
 * the positions are not recomputed after a later resize. Each button carries a pointer to one
 * delegate method, so a single click handler serves them all.
 */
#include "chat/IMChatBarMoreView.h"

#include <QPushButton>

#include "platform/widgets/Resources.h"

namespace {
constexpr int kButton = 50;

QIcon stateIcon(const QString &image)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(Resources::image(image)), QIcon::Normal);
    // The second picture has the same name plus "Selected". The button's style picks the mode when
    // it paints, so no handler swaps pictures.
    icon.addPixmap(QPixmap::fromImage(Resources::image(image + QStringLiteral("Selected"))), QIcon::Active);
    return icon;
}
} // namespace

IMChatBarMoreView::IMChatBarMoreView(const QRect &frame, int type, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setupSubviewsForType(type);
}

QPushButton *IMChatBarMoreView::makeButton(const QString &image, int x, int y,
                                           void (IMChatBarMoreViewDelegate::*report)(IMChatBarMoreView *))
{
    auto *button = new QPushButton(this);
    button->setGeometry(x, y, kButton, kButton);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("border: none;"));
    button->setIcon(stateIcon(image));
    button->setIconSize(QSize(kButton, kButton));
    // m_delegate is read at the moment of the click, so it may be set after the buttons exist;
    // without one the click is dropped.
    connect(button, &QPushButton::clicked, this, [this, report] {
        if (m_delegate)
            (m_delegate->*report)(this);
    });
    return button;
}

void IMChatBarMoreView::setupSubviewsForType(int type)
{
    // Four columns leave five equal gaps. At a width of 375, s is 35 and the columns start at 35,
    // 120, 205 and 290; a remainder of the division widens the right gap.
    const int s = (width() - 4 * kButton) / 5;
    m_photoButton = makeButton(QStringLiteral("chatBar_colorMore_photo"), s, 10,
                               &IMChatBarMoreViewDelegate::moreViewPhotoAction);
    m_locationButton = makeButton(QStringLiteral("chatBar_colorMore_location"), 2 * s + kButton, 10,
                                  &IMChatBarMoreViewDelegate::moreViewLocationAction);
    m_takePicButton = makeButton(QStringLiteral("chatBar_colorMore_camera"), 3 * s + 2 * kButton, 10,
                                 &IMChatBarMoreViewDelegate::moreViewTakePicAction);
    if (type == SingleChat) {
        m_audioCallButton = makeButton(QStringLiteral("chatBar_colorMore_audioCall"), 4 * s + 3 * kButton, 10,
                                       &IMChatBarMoreViewDelegate::moreViewAudioCallAction);
        m_videoCallButton = makeButton(QStringLiteral("chatBar_colorMore_videoCall"), s, 80,
                                       &IMChatBarMoreViewDelegate::moreViewVideoCallAction);
        // The second row starts at 80 and is 50 high, which leaves 20 below it. Another type value
        // keeps the height given in the frame.
        resize(width(), 150);
    } else if (type == GroupChat) {
        resize(width(), 80);
    }
}
