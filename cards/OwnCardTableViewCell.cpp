/*
 * Places three text lines at fixed positions in a list cell; the texts themselves are set from
 * outside through the label accessors.
 */
#include "cards/OwnCardTableViewCell.h"

#include <QLabel>

#include "cards/CardStyle.h"
#include "platform/widgets/PhoneScreen.h"

OwnCardTableViewCell::OwnCardTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    // Leaves 15 on either side: a screen 320 wide gives labels 290 wide.
    const int w = PhoneScreen::width() - 30;
    m_titleLabel = CardStyle::plainLabel(contentView(), CardStyle::arial(18), Qt::black);
    m_titleLabel->setGeometry(15, 10, w, 26);
    m_subtitleLabel = CardStyle::plainLabel(contentView(), CardStyle::arial(16), CardStyle::kDarkGrey);
    m_subtitleLabel->setGeometry(15, 40, w, 22);
    m_subtitleLabel01 = CardStyle::plainLabel(contentView(), CardStyle::arial(16), CardStyle::kDarkGrey);
    // The last line ends at 66 + 22 = 88, so a lower row would cut it off.
    m_subtitleLabel01->setGeometry(15, 66, w, 22);
}
