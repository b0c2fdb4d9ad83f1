#pragma once

#include "core/model/Records.h"
#include "platform/widgets/TableViewCell.h"

class ImageView;
class QLabel;
class QPushButton;

// One contact of the card holder, 80 points high: avatar (or card photo), name with the
// memo, title and organisation, and the verified flag over the avatar's corner. A tap on
// the avatar shows it full screen without selecting the row.
class KIVContactsCardTableViewCell : public TableViewCell
{
public:
    static constexpr const char *kReuseIdentifier = "sliderCell";

    explicit KIVContactsCardTableViewCell(QWidget *parent = nullptr);

    void fillWithContact(const ContactsDetail &contact);

    ImageView *avatarView() const { return m_avatar; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *subtitleLabel01() const { return m_subtitle01; }
    ImageView *imageCornerView() const { return m_corner; }
    QPushButton *avatarButton() const { return m_avatarButton; }

private:
    ImageView *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_subtitle01 = nullptr;
    ImageView *m_corner = nullptr;
    QPushButton *m_avatarButton = nullptr;
};
