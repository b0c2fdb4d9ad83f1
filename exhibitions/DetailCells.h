#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class ImageView;
class PictureCarousel;
class QLabel;
class QWidget;
class TableViewCell;
class ViewController;

// Pieces of the detail pages that build their rows themselves (exhibition and pavilion
// detail): a row's content emptied and filled with plain labels and stock pictures, and the
// carousel above the rows.
namespace DetailCells {
// Removes every subview of the cell's content view.
void clear(TableViewCell *cell);
// A plain-text label (back-end text never reads as markup); lines 0: as many as it needs.
QLabel *label(QWidget *parent, const QRect &frame, const QFont &font, const QColor &colour, const QString &text,
              int lines = 1);
// A stock picture of the app's resources.
ImageView *picture(QWidget *parent, const QRect &frame, const QString &name);

// A carousel of the size, not yet placed, moved on every interval by a timer of the page:
// the timer ends when the page leaves the navigation stack.
PictureCarousel *carousel(ViewController *page, const QSize &size, int intervalMs);
} // namespace DetailCells
