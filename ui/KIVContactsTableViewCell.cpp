/*
 * Builds a contact row from a picture and two texts at fixed places. The constructor creates the
 * three children and places them at once, and later layouts repeat the same placing. Widths follow
 * the phone screen, not the cell.
 */
#include "ui/KIVContactsTableViewCell.h"

#include <QLabel>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/PlainLabel.h"

namespace {

QLabel *personLabel(QWidget *parent, int pixelSize, const QColor &colour)
{
    auto *label = plainLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel draws its plain text in the WindowText colour.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

KIVContactsTableViewCell::KIVContactsTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    m_imageView = new ImageView(contentView());
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setImage(Resources::image(QStringLiteral("1-1.jpg")));
    m_titleLabel = personLabel(contentView(), 14, QColor(54, 54, 54));
    m_subtitleLabel = personLabel(contentView(), 12, QColor(134, 134, 134));
    // Comes last because it uses all three children; inside the constructor the call reaches this
    // class's own version.
    layoutSubviews();
}

void KIVContactsTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = PhoneScreen::width();
    m_imageView->setGeometry(12, 8, 44, 44);
    // On a 375 px screen the text runs from 66 to 371, which leaves 4 px at the right.
    m_titleLabel->setGeometry(66, 10, w - 70, 20);
    m_subtitleLabel->setGeometry(66, 30, w - 70, 20);
}
