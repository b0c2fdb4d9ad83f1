#pragma once

#include <QColor>

class QWidget;
class TableView;
class ViewController;

// Looks shared by the IM settings and profile screens.
namespace ImScreenStyle {
// The grey behind the settings tables (red, green and blue 0.88).
QColor settingsGrey();
// A plain white table filling the screen, the screen as its data source and delegate.
TableView *addFillingTable(ViewController *screen);
void fillBackground(QWidget *view, const QColor &colour);
// A light-grey line, 0.5 points high, from x = 10 to the right edge at the top of a footer.
void addFooterLine(QWidget *footer);
// Puts a screen-owned control at the right of a row (10 points from the edge, centred);
// such rows use a reuse identifier of their own so no other row gets the control.
void placeAtRight(QWidget *cell, QWidget *control, int rowHeight);
} // namespace ImScreenStyle
