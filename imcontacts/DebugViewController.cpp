/*
 * Builds a one-row table page that shows the SDK version reported by the IM client, with a footer
 * below the row and its own back button. viewDidLoad sets up the bar, creates the table and footer
 * and then reloads, which leads the table to ask cellForRow for the row.
 */
#include "imcontacts/DebugViewController.h"

#include <QLabel>
#include <QPushButton>

#include "im/ImClient.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

DebugViewController::DebugViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

void DebugViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.debug")));
    auto *back = new QPushButton;
    back->setFixedSize(44, 44);
    back->setFlat(true);
    back->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("back")))));
    back->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (navigationController())
            navigationController()->popViewController(true);
    });
    // The button travels as the item's custom view and handles its own click, so the other fields
    // stay empty.
    setLeftBarButtonItem(BarButtonItem{{}, {}, {}, back});

    // The table has to exist before the footer can be attached to it further down.
    makeTable();
    const int width = PhoneScreen::width();
    auto *footer = new QWidget;
    footer->resize(width, 80);
    ImScreenStyle::addFooterLine(footer);
    auto *upload = new QPushButton(StringTable::text(QStringLiteral("setting.uploadLog")), footer);
    // The 40 pixel offset and the width less 80 leave equal margins: on a 320 wide screen the
    // button spans 40 to 280.
    upload->setGeometry(40, 20, width - 80, 40);
    upload->setStyleSheet(QStringLiteral("QPushButton { background: rgb(87, 186, 205); color: white; border: none;"
                                         " font-size: 15px; }"));
    tableView()->setTableFooterView(footer);
    tableView()->reloadData();
}

TableViewCell *DebugViewController::cellForRow(TableView *table, const IndexPath &)
{
    // A new cell is made only when there is none to reuse, and it must carry the same "Cell"
    // identifier for a later dequeue to find it. Both texts are set on each call, so a reused cell
    // shows current values.
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("Cell"));
    cell->textLabel()->setText(StringTable::text(QStringLiteral("setting.sdkVersion")));
    cell->detailTextLabel()->setText(ImClient::shared().sdkVersion());
    return cell;
}
