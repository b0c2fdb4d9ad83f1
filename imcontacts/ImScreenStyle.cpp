/*
 * Builds and places the plain widgets that the settings and profile screens have in common. The
 * helpers keep no state; sizes are read once at the time of the call, so a widget must have its
 * final size before it is passed in.
 */
#include "imcontacts/ImScreenStyle.h"

#include <QPalette>
#include <QVBoxLayout>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

QColor ImScreenStyle::settingsGrey()
{
    return QColor::fromRgbF(0.88f, 0.88f, 0.88f);
}

TableView *ImScreenStyle::addFillingTable(ViewController *screen)
{
    auto *table = new TableView(TableView::Style::Plain, screen);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    table->setBackgroundColor(Qt::white);
    table->setTableFooterView(new QWidget);
    // The casts test at run time which interfaces the screen implements; one it lacks is left
    // unset on the table.
    if (auto *source = dynamic_cast<TableViewDataSource *>(screen))
        table->setDataSource(source);
    if (auto *delegate = dynamic_cast<TableViewDelegate *>(screen))
        table->setDelegate(delegate);
    return table;
}

void ImScreenStyle::fillBackground(QWidget *view, const QColor &colour)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
    // Without this flag Qt would not paint the palette's window colour on a child widget.
    view->setAutoFillBackground(true);
}

void ImScreenStyle::addFooterLine(QWidget *footer)
{
    auto *line = new QWidget(footer);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: rgb(211, 211, 211);"));
    line->setGeometry(10, 0, footer->width() - 10, 1);
}

void ImScreenStyle::placeAtRight(QWidget *cell, QWidget *control, int rowHeight)
{
    control->setParent(cell);
    // On a screen 320 wide, a 60 by 30 control in a row 50 high lands at x = 250, y = 10.
    control->move(PhoneScreen::width() - 10 - control->width(), (rowHeight - control->height()) / 2);
    // setParent hides a widget, so it must be shown again.
    control->show();
    control->raise();
}
