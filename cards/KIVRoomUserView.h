#pragma once

#include <QWidget>

class ImageView;
class QLabel;

// One member tile of the card room: the avatar as wide as the tile, the name under it.
class KIVRoomUserView : public QWidget
{
public:
    explicit KIVRoomUserView(const QRect &frame, QWidget *parent = nullptr);

    ImageView *opImageView() const { return m_image; }
    QLabel *titleLabel() const { return m_title; }

private:
    ImageView *m_image = nullptr;
    QLabel *m_title = nullptr;
};
