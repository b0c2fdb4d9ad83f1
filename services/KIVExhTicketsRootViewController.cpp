/*
 * Fills the page with a grouped table that gives each entry of a fixed text list its own section
 * with one row. The table pulls its rows from this object, and a tap only clears the selection.
 */
#include "services/KIVExhTicketsRootViewController.h"

#include <QLabel>

#include "platform/widgets/PhoneScreen.h"

KIVExhTicketsRootViewController::KIVExhTicketsRootViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVExhTicketsRootViewController::viewDidLoad()
{
    setTitle(QStringLiteral("关注和动态"));
    const QColor background(247, 247, 247);
    // A plain widget paints its palette's window colour only with auto fill on; page and table
    // share the same grey.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    m_tableView->setBackgroundColor(background);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
}

TableViewCell *KIVExhTicketsRootViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    QFont font = cell->textLabel()->font();
    font.setPixelSize(16);
    cell->textLabel()->setFont(font);
    // The section number is the list index, as each section has one row; value() gives an empty
    // text when out of range.
    cell->textLabel()->setText(m_entries.value(indexPath.section));
    return cell;
}
