#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QWidget;
class TableView;
class TableViewDataSource;
class TableViewDelegate;

// The look shared by the card screens.
namespace CardStyle {

inline const QColor kPageGrey{247, 247, 247};
inline const QColor kTitleText{54, 54, 54};
inline const QColor kSubtitleText{134, 134, 134};
inline const QColor kDarkGrey{85, 85, 85};
inline const QColor kOrange{255, 88, 44};

QFont arial(int pointSize);
void fillBackground(QWidget *view, const QColor &colour);
// A label for text from the back end or other users: always plain text, ending in "…"
// where it does not fit.
QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &colour,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The back end's address of a relative image path; empty for anything that is not a
// plain relative path (a scheme, "..", a leading "/").
QString imageUrl(const QString &path);
// The screen-wide table of a card screen (grouped or plain) over the page grey, the
// screen its data source and delegate.
TableView *makeTable(QWidget *screen, bool grouped, TableViewDataSource *dataSource, TableViewDelegate *delegate);
// The "add a group" header of the group screens: a flat button as wide as the screen and
// 44 high with the orange "+" at iconX, 12 and the bold text at 40, 2; a tap runs the action.
QWidget *addRowHeader(const QString &text, int iconX, std::function<void()> action);
// A section header over the page grey: a plain label at x, 0, width, height in the
// system font of the size.
QWidget *sectionHeader(const QString &text, int x, int width, int height, int fontSize);
// The 22-point header of an index-letter section.
QWidget *letterHeader(const QString &letter);
// A filled, rounded button in the screens' orange.
void styleOrangeButton(QWidget *button);

} // namespace CardStyle
