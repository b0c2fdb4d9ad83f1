#pragma once

#include <QImage>

class QWidget;

// Cut-outs of what is on screen; the image helpers that need a widget.
namespace ImageLayerCut {
// The view as drawn, at its frame size times the screen's scale, transparent where the view
// draws nothing. Null for no view.
QImage cutFromView(QWidget *view);
// cutFromView of the active window; null when there is none.
QImage cutScreen();
} // namespace ImageLayerCut
