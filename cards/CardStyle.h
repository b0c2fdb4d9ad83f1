#pragma once

#include <QColor>
#include <QFont>
#include <QString>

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
// A label for text from the back end or other users: always plain text.
QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &colour,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The back end's address of a relative image path; empty for anything that is not a
// plain relative path (a scheme, "..", a leading "/").
QString imageUrl(const QString &path);
// The screen-wide table of a card screen (grouped or plain) over the page grey, the
// screen its data source and delegate.
TableView *makeTable(QWidget *screen, bool grouped, TableViewDataSource *dataSource, TableViewDelegate *delegate);
// A filled, rounded button in the screens' orange.
void styleOrangeButton(QWidget *button);

} // namespace CardStyle
