/*
 * Paints a push button with its title shortened to fit, replacing the text only in the style
 * option.
 */
#include "platform/widgets/ElidedButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ElidedButton::ElidedButton(QWidget *parent)
    : QPushButton(parent)
{
}

QString ElidedButton::shownText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style decides how much room its borders leave, so the width comes from it and not from
    // the widget.
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, contents.width());
}

void ElidedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
