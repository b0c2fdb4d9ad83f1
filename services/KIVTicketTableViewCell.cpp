/*
 * Lays out a ticket row as one picture view with three labels stacked on it, and recolours the row
 * for valid or expired tickets. The constructor fixes geometry and fonts but sets no picture, so
 * setExpiredLook() has to run before a row is shown and again when a cell is reused.
 */
#include "services/KIVTicketTableViewCell.h"

#include <QLabel>

#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/PlainLabel.h"

namespace {
const QColor kDarkGrey(54, 54, 54);
const QColor kGrey(134, 134, 134);
const QColor kLightGrey(204, 204, 204);

// On a 375 wide screen the label starts at x 125 and is 250 wide, measured from the left edge of
// the picture view, which itself starts at 6.
QLabel *makeLabel(QWidget *parent, int y, int height, int pointSize, const QColor &colour)
{
    const int w = PhoneScreen::width();
    auto *label = new ElidedLabel(parent);
    label->setGeometry(w / 3, y, 2 * w / 3, height);
    label->setLineCount(0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pointSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

void setColour(QLabel *label, const QColor &colour)
{
    // setStyleSheet() replaces the whole sheet, so the transparent background has to be repeated
    // with the colour.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
}
} // namespace

KIVTicketTableViewCell::KIVTicketTableViewCell(const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::transparent);
    const int w = PhoneScreen::width();
    m_bgIV = new ImageView(contentView());
    m_bgIV->setGeometry(6, 0, w - 12, 120);
    m_titleLabel = makeLabel(m_bgIV, 5, 40, 16, kDarkGrey);
    m_subtitleLabel = makeLabel(m_bgIV, 50, 30, 12, kDarkGrey);
    m_subtitleLabel01 = makeLabel(m_bgIV, 85, 30, 10, kGrey);
}

void KIVTicketTableViewCell::setExpiredLook(bool expired)
{
    m_bgIV->setImage(Resources::image(expired ? QStringLiteral("icon_ticket_disable") : QStringLiteral("icon_ticket_able")));
    setColour(m_titleLabel, expired ? kLightGrey : kDarkGrey);
    setColour(m_subtitleLabel, expired ? kLightGrey : kDarkGrey);
    setColour(m_subtitleLabel01, expired ? kLightGrey : kGrey);
}
