/*
 * Builds the views of the row cells at fixed places, once, in each constructor. The base
 * constructor runs first and sizes the cell and its content view; the derived one then adds the
 * picture and the labels, with frames worked out from the screen width. Nothing here lays them out
 * again later, so a list has to give each row the height its cell was built for.
 */
#include "exhibitions/KIVExhibitionTableViewCell.h"

#include <QLabel>

#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"

using namespace ExhibitionStyle;

ExhibitionCellBase::ExhibitionCellBase(const QString &reuseIdentifier, int rowHeight)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    resize(PhoneScreen::width(), rowHeight);
    // Has to follow the resize, because rect() returns the size just set.
    contentView()->setGeometry(rect());
}

QLabel *ExhibitionCellBase::makeLabel(QWidget *parent, const QRect &frame, const QColor &colour, const QFont &font, int lines)
{
    // Names and places come from the back end: plain text, never read as markup.
    auto *label = new ElidedLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    // A palette, not a style sheet: style sheets make building a screenful of rows slow.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setLineCount(lines);
    label->show();
    return label;
}

KIVExhibitionTableViewCell::KIVExhibitionTableViewCell(const QString &reuseIdentifier)
    : ExhibitionCellBase(reuseIdentifier, 90)
{
    const int W = PhoneScreen::width();
    QWidget *content = contentView();
    m_imageView = new ImageView(content);
    m_imageView->setGeometry(12, 10, 70, 70);
    m_imageView->show();
    // The texts start 10 points right of the picture (12 + 70 + 10 = 92) and end 10 before the
    // edge: W = 375 gives a width of 273, ending at 365.
    m_titleLabel = makeLabel(content, {92, 5, W - 102, 40}, kMainText, systemFont(16), 2);
    m_subtitleLabel = makeLabel(content, {92, 45, W - 102, 20}, kSecondaryText, systemFont(12));
    m_subtitleLabel01 = makeLabel(content, {92, 65, W - 102, 20}, kSecondaryText, systemFont(12));
    // Shares the line at 65 with m_subtitleLabel01 and lies over its last 110 points. Right
    // alignment keeps a short status at the edge, away from text that starts at the left.
    m_statusLabel = makeLabel(content, {W - 120, 65, 110, 20}, kAccent, systemFont(12));
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

KIVExhibitionTableViewCell01::KIVExhibitionTableViewCell01(const QString &reuseIdentifier)
    : ExhibitionCellBase(reuseIdentifier, 70)
{
    const int W = PhoneScreen::width();
    QWidget *content = contentView();
    m_imageView = new ImageView(content);
    m_imageView->setGeometry(12, 5, 60, 60);
    m_imageView->setImage(image(QStringLiteral("icon_image_default")));
    m_imageView->show();
    m_titleLabel = makeLabel(content, {82, 5, W - 94, 40}, kMainText, arialFont(15), 2);
    m_subtitleLabel = makeLabel(content, {82, 45, W - 94, 20}, kSecondaryText, arialFont(12));
}

KIVExhTableViewCell::KIVExhTableViewCell(const QString &reuseIdentifier)
    : ExhibitionCellBase(reuseIdentifier, (PhoneScreen::width() - 20) / 2 + 100)
{
    const int W = PhoneScreen::width();
    // Half the picture's width, so the picture is about twice as wide as high: W = 375 gives P =
    // 177 (355 / 2, cut), a picture of 355 by 177 and a row of 277. The last text line, P + 80 to
    // P + 100, ends exactly at the bottom. The base constructor call repeats this formula because
    // it runs before P exists; change both together.
    const int P = (W - 20) / 2;
    QWidget *content = contentView();
    m_imageView = new ImageView(content);
    m_imageView->setGeometry(10, 10, W - 20, P);
    m_imageView->show();
    m_titleLabel = makeLabel(content, {10, P + 20, W - 20, 40}, kMainText, arialFont(16), 2);
    m_subtitleLabel = makeLabel(content, {10, P + 60, W - 20, 20}, kSecondaryText, arialFont(13));
    m_subtitleLabel01 = makeLabel(content, {10, P + 80, W - 20, 20}, kSecondaryText, arialFont(12));
    m_statusLabel = makeLabel(content, {W - 120, P + 80, 110, 20}, kAccent, arialFont(12));
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}
