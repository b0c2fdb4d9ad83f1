/*
 * Lays out one table row at fixed positions, with an icon on the left and two text lines beside
 * it; the owner fills them through the accessors.
 */
#include "cards/KIVActionTableViewCell.h"

#include <QLabel>

#include "cards/CardStyle.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"

KIVActionTableViewCell::KIVActionTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setAccessoryType(Accessory::DisclosureIndicator);
    const int w = PhoneScreen::width();
    m_icon = new ImageView(contentView());
    m_icon->setGeometry(12, 17, 26, 26);
    m_title = CardStyle::plainLabel(contentView(), CardStyle::arial(14), CardStyle::kTitleText);
    // On a 375 wide screen the labels span 48 to 373. The title ends at y 30, where the subtitle
    // starts.
    m_title->setGeometry(48, 10, w - 50, 20);
    m_subtitle = CardStyle::plainLabel(contentView(), CardStyle::arial(12), CardStyle::kSubtitleText);
    m_subtitle->setGeometry(48, 30, w - 50, 20);
}
