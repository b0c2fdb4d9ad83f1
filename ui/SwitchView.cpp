/*
 * Paints a checkable button as a sliding switch; the checked state alone decides colours and knob
 * position.
 */
#include "ui/SwitchView.h"

#include <QPainter>
#include <QSignalBlocker>

SwitchView::SwitchView(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void SwitchView::setOnSilently(bool on)
{
    // Holds back toggled until the function returns, so update() asks for the repaint explicitly.
    const QSignalBlocker blocker(this);
    setChecked(on);
    update();
}

void SwitchView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    p.setPen(isChecked() ? Qt::NoPen : QPen(QColor(220, 220, 220), 1.5));
    p.setBrush(isChecked() ? QColor(76, 217, 100) : Qt::white);
    p.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 2;
    // At 51 x 31 the knob is 27 wide and sits at x = 22 when on, 2 when off.
    const double x = isChecked() ? track.right() - knob - 1 : track.left() + 1;
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
}
