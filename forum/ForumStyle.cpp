/*
 * Creates and styles the widgets of the forum screens, so that a screen gives little more than a
 * frame and a text. Labels and backgrounds are coloured through the palette, text buttons through
 * a style sheet, and fonts and pictures come from ExhibitionStyle. Widgets made here belong to the
 * parent they are given. Rows that are rebuilt put their widgets into the view from
 * freshRowView(), which discards the previous one.
 */
#include "forum/ForumStyle.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/ElidedButton.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/ViewController.h"
#include "platform/widgets/PlainLabel.h"

QFont ForumStyle::systemFont(int points, bool bold)
{
    QFont font = ExhibitionStyle::systemFont(points);
    font.setBold(bold);
    return font;
}

QFont ForumStyle::arialFont(int points)
{
    return ExhibitionStyle::arialFont(points);
}

QImage ForumStyle::image(const QString &name)
{
    return ExhibitionStyle::image(name);
}

void ForumStyle::setTextColour(QWidget *widget, const QColor &colour)
{
    // Labels draw with WindowText, buttons with ButtonText and input fields with Text, so setting
    // all three serves any of them. Without a colour group, setColor() covers the disabled and
    // inactive states too.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel *ForumStyle::label(QWidget *parent, const QRect &frame, const QColor &colour, const QFont &font, int lines)
{
    auto *label = new ElidedLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    setTextColour(label, colour);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setLineCount(lines);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    label->show();
    return label;
}

void ForumStyle::setButtonTitle(QPushButton *button, const QString &title)
{
    QString shown = title;
    // Qt takes a single "&" in a button's text as the shortcut marker and hides it. "Q&A" is
    // therefore stored as "Q&&A", which is also what the button's text() returns.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    button->setText(shown);
}

QPushButton *ForumStyle::textButton(QWidget *parent, const QString &title, const QFont &font, const QColor &colour,
                                    Qt::Alignment alignment)
{
    auto *button = new ElidedButton(parent);
    setButtonTitle(button, title);
    button->setFont(font);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Right is tested before centre, and anything else counts as left. The colour's name() has the
    // form "#rrggbb", so an alpha value is dropped.
    const QString align = alignment & Qt::AlignRight ? QStringLiteral("right")
                          : alignment & Qt::AlignHCenter ? QStringLiteral("center")
                                                          : QStringLiteral("left");
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; text-align: %2; }")
                              .arg(colour.name(), align));
    button->show();
    return button;
}

QScrollArea *ForumStyle::makeScrollArea(QWidget *parent, const QRect &frame)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setGeometry(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QWidget *ForumStyle::freshRowView(TableViewCell *cell)
{
    static const QString kName = QStringLiteral("forumRowView");
    QWidget *content = cell->contentView();
    for (QWidget *old : content->findChildren<QWidget *>(kName, Qt::FindDirectChildrenOnly)) {
        // Hidden at once but deleted only back in the event loop, so a row can be rebuilt from a
        // handler of one of its own widgets. Clearing the name keeps the next call from finding
        // this view again before it is gone.
        old->hide();
        old->deleteLater();
        old->setObjectName(QString());
    }
    auto *view = new QWidget(content);
    view->setObjectName(kName);
    // As tall as any row gets: the cell clips it to the row.
    view->setGeometry(0, 0, std::max(content->width(), cell->width()), 4000);
    view->show();
    return view;
}

void ForumStyle::setBackground(QWidget *widget, const QColor &colour)
{
    // A plain child widget does not paint its Window colour unless auto-fill is on.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

void ForumStyle::setUpScreen(ViewController *screen, const QString &title, const QColor &background)
{
    screen->setTitle(title);
    setBackground(screen, background);
}

TableView *ForumStyle::makeTable(ViewController *screen, TableViewDataSource *dataSource, TableViewDelegate *delegate)
{
    auto *table = new TableView(TableView::Style::Grouped, screen);
    table->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - PhoneScreen::kNavigationBarHeight);
    table->setBackgroundColor(kPageBackground);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    table->show();
    return table;
}
