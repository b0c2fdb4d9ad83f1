#pragma once

#include <QColor>

class QScrollArea;
class QWidget;

// Colours and containers the account screens share.
namespace AccountStyle {
inline const QColor kPageGrey{247, 247, 247};
// Fills only this widget's background (a style sheet would reach every child).
void fillBackground(QWidget *widget, const QColor &colour);
// A vertical scroll view over the whole width with a content widget of the given height.
QScrollArea *makeScrollView(QWidget *parent, int width, int height, int contentHeight, const QColor &colour);
} // namespace AccountStyle
