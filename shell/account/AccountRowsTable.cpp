/*
 * Feeds a TableView from a fixed list of sections and rows, as both its data source and its
 * delegate. The constructor takes the list and the heights; makeTable creates the view, which then
 * calls back here for counts, cells, heights and taps. The view is handed a bare pointer to this
 * object, so the object must live as long as the view may call it.
 */
#include "shell/account/AccountRowsTable.h"

#include <QLabel>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "shell/account/AccountStyle.h"

AccountRowsTable::AccountRowsTable(std::vector<Section> sections, Metrics metrics)
    : m_sections(std::move(sections))
    , m_metrics(metrics)
{
}

TableView *AccountRowsTable::makeTable(QWidget *parent, const QRect &frame)
{
    m_table = new TableView(TableView::Style::Grouped, parent);
    m_table->setGeometry(frame);
    m_table->setBackgroundColor(AccountStyle::kPageGrey);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    return m_table;
}

int AccountRowsTable::numberOfSections(TableView *)
{
    return int(m_sections.size());
}

int AccountRowsTable::numberOfRows(TableView *, int section)
{
    // A section outside the list has 0 rows. The other callbacks index the list unchecked and rely
    // on being asked only within these counts.
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[section].rows.size()) : 0;
}

TableViewCell *AccountRowsTable::cellForRow(TableView *, const IndexPath &indexPath)
{
    // Built anew each time: the rows are few and some carry their own controls.
    const Row &row = m_sections[indexPath.section].rows[indexPath.row];
    auto *cell = new TableViewCell(TableViewCell::Style::Default);
    QFont font = cell->textLabel()->font();
    font.setPixelSize(16);
    cell->textLabel()->setFont(font);
    cell->textLabel()->setText(row.text);
    if (!row.image.isEmpty())
        cell->imageView()->setImage(Resources::image(row.image));
    if (row.disclosure)
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    // Comes last, so the row's own content goes onto a cell whose text, image and indicator are
    // set.
    if (row.decorate)
        row.decorate(cell);
    return cell;
}

QString AccountRowsTable::titleForHeader(TableView *, int section)
{
    return m_sections[section].header;
}

double AccountRowsTable::heightForRow(TableView *, const IndexPath &)
{
    return m_metrics.rowHeight;
}

double AccountRowsTable::heightForHeader(TableView *, int)
{
    return m_metrics.headerHeight;
}

double AccountRowsTable::heightForFooter(TableView *, int)
{
    return m_metrics.footerHeight;
}

void AccountRowsTable::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    // Copied before the call: an action that destroys this object and its rows would otherwise
    // destroy the function while it runs.
    const std::function<void()> tap = m_sections[indexPath.section].rows[indexPath.row].tap;
    if (tap)
        tap();
}
