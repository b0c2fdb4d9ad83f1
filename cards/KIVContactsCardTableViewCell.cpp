/*
 * Lays out one contact row in the constructor and refills it for each contact. The geometry stays
 * as constructed; fillWithContact replaces only texts and images, and has to replace each of them
 * because the table recycles cells. A contact with a positive user_id is read from its usercard,
 * any other from its card profile.
 */
#include "cards/KIVContactsCardTableViewCell.h"

#include <QLabel>
#include <QPushButton>

#include "cards/CardStyle.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "ui/SJAvatarBrowser.h"

KIVContactsCardTableViewCell::KIVContactsCardTableViewCell(QWidget *parent)
    : TableViewCell(Style::Default, QLatin1String(kReuseIdentifier), parent)
{
    const int w = PhoneScreen::width();
    m_avatar = new ImageView(contentView());
    m_avatar->setGeometry(12, 10, 60, 60);
    m_avatar->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_title = CardStyle::plainLabel(contentView(), CardStyle::arial(15), CardStyle::kTitleText);
    // The labels start at 82 = 12 margin + 60 avatar + 10 gap and are w - 94 wide, which leaves 12
    // at the right: on a 320 wide screen 226, ending at 308.
    m_title->setGeometry(82, 5, w - 94, 30);
    m_subtitle = CardStyle::plainLabel(contentView(), CardStyle::arial(12), CardStyle::kDarkGrey);
    m_subtitle->setGeometry(82, 35, w - 94, 20);
    m_subtitle01 = CardStyle::plainLabel(contentView(), CardStyle::arial(12), CardStyle::kDarkGrey);
    m_subtitle01->setGeometry(82, 55, w - 94, 20);
    m_corner = new ImageView(contentView());
    m_corner->setGeometry(62, 53, 17, 17);
    // The button is transparent, covers the avatar exactly and is created last, so it lies on top
    // and receives the tap.
    m_avatarButton = new QPushButton(contentView());
    m_avatarButton->setGeometry(12, 10, 60, 60);
    m_avatarButton->setFlat(true);
    m_avatarButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    QObject::connect(m_avatarButton, &QPushButton::clicked, m_avatar, [this] {
        if (!m_avatar->image().isNull())
            SJAvatarBrowser::showImage(m_avatar);
    });
}

void KIVContactsCardTableViewCell::fillWithContact(const ContactsDetail &contact)
{
    m_title->setText(QString());
    m_subtitle->setText(QString());
    m_subtitle01->setText(QString());
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    QString picture;
    if (contact.user_id > 0) {
        const UserCardDetail card = contact.usercard.value_or(UserCardDetail{});
        picture = card.avatar;
        // Name Ann with memo client gives Ann（client）; without a memo the name stands alone.
        m_title->setText(contact.memo.isEmpty() ? card.name : QStringLiteral("%1（%2）").arg(card.name, contact.memo));
        m_subtitle->setText(card.title);
        m_subtitle01->setText(card.org);
    } else {
        const ContactsCardDetail card = contact.card.value_or(ContactsCardDetail{});
        const ContactsProfile profile = card.profile.value_or(ContactsProfile{});
        picture = card.pic;
        m_title->setText(profile.name);
        m_subtitle->setText(profile.title);
        // Only the first organisation is shown; toString gives an empty text when that entry is
        // not a string.
        const QJsonArray org = profile.org.value_or(QJsonArray{});
        m_subtitle01->setText(org.isEmpty() ? QString() : org.first().toString());
    }
    m_avatar->setImage(placeholder);
    m_avatar->setImageWithUrl(CardStyle::imageUrl(picture), placeholder);
    // The empty image clears a flag that a recycled cell may still carry.
    m_corner->setImage(contact.enterprise_id > 0 ? Resources::image(QStringLiteral("icon_verified")) : QImage());
}
