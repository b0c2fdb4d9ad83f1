/*
 * Runs a results table that covers a screen's contents while its search bar is in use. Focus in
 * the bar activates it and the cancel button deactivates it. The table asks this object for rows
 * and reports taps to it, and those calls go on to the blocks the screen has set, with defaults
 * where a block is empty. The row count comes from the stored results list.
 */
#include "ui/IMSearchDisplayController.h"

#include <QLineEdit>

#include "platform/widgets/StringTable.h"
#include "platform/widgets/ViewController.h"
#include "ui/IMSearchBar.h"

namespace {
const QString kDefaultCellId = QStringLiteral("ContactListCell");
}

IMSearchDisplayController::IMSearchDisplayController(IMSearchBar *searchBar, ViewController *contentsController)
    : m_searchBar(searchBar)
    , m_contents(contentsController)
    , m_title(StringTable::text(QStringLiteral("searchResults")))
{
    m_table = new TableView(TableView::Style::Plain, contentsController);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->hide();
    if (searchBar) {
        // This takes over two of the bar's callbacks, so a screen that assigns either one
        // afterwards disconnects activation or cancelling.
        searchBar->onBeginEditing = [this] { setActive(true); };
        searchBar->onCancelButtonClicked = [this] {
            // Clearing a non-empty text fires onTextChanged first, while the controller is still
            // active.
            m_searchBar->setText(QString());
            // Without dropping focus, a later tap on the field would bring no new focus event and
            // so would not activate the search again.
            m_searchBar->textField()->clearFocus();
            setActive(false);
        };
    }
}

IMSearchDisplayController::~IMSearchDisplayController()
{
    if (m_table)
        m_table->deleteLater();
}

void IMSearchDisplayController::setCellForRowAtIndexPathCompletion(std::function<TableViewCell *(TableView *, const IndexPath &)> block)
{
    m_cellBlock = std::move(block);
}

void IMSearchDisplayController::setCanEditRowAtIndexPath(std::function<bool(TableView *, const IndexPath &)> block)
{
    m_canEditBlock = std::move(block);
}

void IMSearchDisplayController::setHeightForRowAtIndexPathCompletion(std::function<double(TableView *, const IndexPath &)> block)
{
    m_heightBlock = std::move(block);
}

void IMSearchDisplayController::setDidSelectRowAtIndexPathCompletion(std::function<void(TableView *, const IndexPath &)> block)
{
    m_selectBlock = std::move(block);
}

void IMSearchDisplayController::setDidDeselectRowAtIndexPathCompletion(std::function<void(TableView *, const IndexPath &)> block)
{
    m_deselectBlock = std::move(block);
}

void IMSearchDisplayController::placeTable()
{
    if (!m_table || !m_contents)
        return;
    int top = 0;
    // A bar 44 high at y 64 in contents 600 high gives top 108 and table height 492. The contents
    // must be an ancestor of the bar for mapTo to work.
    if (m_searchBar && m_searchBar->parentWidget())
        top = m_searchBar->mapTo(m_contents, QPoint(0, m_searchBar->height())).y();
    m_table->setGeometry(0, top, m_contents->width(), qMax(0, m_contents->height() - top));
}

void IMSearchDisplayController::setActive(bool active)
{
    m_active = active;
    if (m_searchBar)
        m_searchBar->setShowsCancelButton(active);
    if (!m_table)
        return;
    if (active) {
        // Placing the table on each activation picks up a bar or contents that moved or changed
        // size while it was hidden.
        placeTable();
        m_table->reloadData();
        m_table->show();
        m_table->raise();
    } else {
        m_table->hide();
    }
}

int IMSearchDisplayController::numberOfRows(TableView *, int)
{
    return int(m_results.size());
}

TableViewCell *IMSearchDisplayController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (m_cellBlock)
        return m_cellBlock(table, indexPath);
    // The fallback cell, reused or new, gets no result text here; showing results takes a cell
    // block.
    if (TableViewCell *cell = table->dequeueReusableCell(kDefaultCellId))
        return cell;
    return new TableViewCell(TableViewCell::Style::Default, kDefaultCellId);
}

bool IMSearchDisplayController::canEditRow(TableView *table, const IndexPath &indexPath)
{
    return m_canEditBlock ? m_canEditBlock(table, indexPath) : false;
}

void IMSearchDisplayController::commitEditingStyle(TableView *table, CellEditingStyle, const IndexPath &indexPath)
{
    if (onCommitDelete)
        onCommitDelete(table, indexPath);
}

double IMSearchDisplayController::heightForRow(TableView *table, const IndexPath &indexPath)
{
    return m_heightBlock ? m_heightBlock(table, indexPath) : 50;
}

void IMSearchDisplayController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (m_selectBlock)
        m_selectBlock(table, indexPath);
}

void IMSearchDisplayController::didDeselectRow(TableView *table, const IndexPath &indexPath)
{
    if (m_deselectBlock)
        m_deselectBlock(table, indexPath);
}
