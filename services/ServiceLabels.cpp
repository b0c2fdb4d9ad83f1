#include "services/ServiceLabels.h"

#include <QLabel>

QLabel *ServiceLabels::plainLabel(QWidget *parent, const QRect &frame, const QFont &font, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
