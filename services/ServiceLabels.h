#pragma once

class QColor;
class QFont;
class QLabel;
class QRect;
class QWidget;

namespace ServiceLabels {
// A label of the service pages: back-end text shown as plain text, its colour in the palette,
// ending in "…" where it does not fit.
QLabel *plainLabel(QWidget *parent, const QRect &frame, const QFont &font, const QColor &colour);
} // namespace ServiceLabels
