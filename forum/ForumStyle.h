#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

// Colours, fonts and widgets the forum screens share.
namespace ForumStyle {
inline const QColor kMainText{54, 54, 54};
inline const QColor kSecondaryText{134, 134, 134};
inline const QColor kPageBackground{247, 247, 247};
// A tappable author's name and the name in "回复<name>:".
inline const QColor kLink = QColor::fromRgbF(0.13, 0.57, 0.84);
// A replier's name.
inline const QColor kReplierName{55, 145, 237};

QFont systemFont(int points, bool bold = false);
QFont arialFont(int points);
// A named picture of the app, or the drawn default.
QImage image(const QString &name);

// A label showing plain text only in at most `lines` lines (0: as many as fit), ending in "…"
// when the text does not fit.
QLabel *label(QWidget *parent, const QRect &frame, const QColor &colour, const QFont &font, int lines = 1);
void setTextColour(QWidget *widget, const QColor &colour);
// A button title shown as plain text (a "&" stays a "&").
void setButtonTitle(QPushButton *button, const QString &title);
// A flat button with a title, for bars and tables.
QPushButton *textButton(QWidget *parent, const QString &title, const QFont &font, const QColor &colour,
                        Qt::Alignment alignment = Qt::AlignLeft);
// A screen's title and background colour.
void setUpScreen(ViewController *screen, const QString &title, const QColor &background = kPageBackground);
void setBackground(QWidget *widget, const QColor &colour);
// The grouped list filling a screen under its navigation bar, on the page background.
TableView *makeTable(ViewController *screen, TableViewDataSource *dataSource, TableViewDelegate *delegate);
// A frameless scroll area at the frame without the desktop's scroll bars: a phone shows none,
// and a vertical bar would narrow the content and bring a horizontal one with it.
QScrollArea *makeScrollArea(QWidget *parent, const QRect &frame);
// A new, empty view over the cell's content for a row that is built anew each time it is
// shown; the one an earlier build left is removed (the cell's own labels stay).
QWidget *freshRowView(TableViewCell *cell);
} // namespace ForumStyle
