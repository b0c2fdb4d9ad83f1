/*
 * Builds a row with a logo and a title but no subtitle label, so subtitleLabel() stays null here
 * and callers have to test it.
 */
#include "exhibitions/KIVExhibitionTableViewCell02.h"

#include <QLabel>

#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"

KIVExhibitionTableViewCell02::KIVExhibitionTableViewCell02(const QString &reuseIdentifier)
    : ExhibitionCellBase(reuseIdentifier, 60)
{
    const int W = PhoneScreen::width();
    QWidget *content = contentView();
    m_imageView = new ImageView(content);
    m_imageView->setGeometry(12, 8, 44, 44);
    m_imageView->setImage(ExhibitionStyle::image(QStringLiteral("1-1.jpg")));
    m_imageView->show();
    // The title ends 34 points before the right edge (66 + W - 100 = W - 34), which leaves room
    // for an accessory.
    m_titleLabel = makeLabel(content, {66, 10, W - 100, 40}, ExhibitionStyle::kMainText, ExhibitionStyle::arialFont(14), 2);
}
