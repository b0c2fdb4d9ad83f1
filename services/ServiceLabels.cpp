#include "services/ServiceLabels.h"
#include "platform/widgets/PlainLabel.h"

#include <QLabel>

#include "platform/widgets/ElidedLabel.h"

// Builds an eliding label that belongs to its parent, changing only the text colour in a copy of
// its palette and then setting that copy back.
QLabel *ServiceLabels::plainLabel(QWidget *parent, const QRect &frame, const QFont &font, const QColor &colour)
{
    auto *label = new ElidedLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
