/*
 * Lays out a tile once from its frame: a square picture cropped to fill the full width, with a
 * 20-pixel centred name right below, so a 60-wide tile needs a height of 80.
 */
#include "cards/KIVRoomUserView.h"

#include <QLabel>

#include "cards/CardStyle.h"
#include "platform/widgets/ImageView.h"

KIVRoomUserView::KIVRoomUserView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_image = new ImageView(this);
    m_image->setGeometry(0, 0, frame.width(), frame.width());
    m_image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    QFont bold;
    bold.setPixelSize(15);
    bold.setBold(true);
    m_title = CardStyle::plainLabel(this, bold, QColor(85, 85, 85), Qt::AlignCenter);
    m_title->setGeometry(0, frame.width(), frame.width(), 20);
}
