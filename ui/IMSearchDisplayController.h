/*
 * Declares the object that is both data source and delegate of a search results table, tied to one
 * search bar and one contents controller. The screen supplies the results and the blocks for
 * drawing, height, editing and selection; the table then pulls from these through the overridden
 * methods. Activation changes what is visible and leaves the results alone.
 */
#pragma once

#include <QPointer>
#include <QVariantList>

#include <functional>

#include "platform/widgets/TableView.h"

class IMSearchBar;
class ViewController;

// Search results in one section, drawn and answered through blocks. The screen fills
// resultsSource() and reloads searchResultsTableView().
class IMSearchDisplayController : public TableViewDataSource, public TableViewDelegate
{
public:
    IMSearchDisplayController(IMSearchBar *searchBar, ViewController *contentsController);
    ~IMSearchDisplayController() override;

    // This is the live list, not a copy. The row count reads its size directly, so a change
    // without a table reload leaves the displayed rows out of step with the data.
    QVariantList &resultsSource() { return m_results; }
    void setResultsSource(const QVariantList &results) { m_results = results; }
    void setEditingStyle(CellEditingStyle style) { m_editingStyle = style; }
    CellEditingStyle editingStyle() const { return m_editingStyle; }

    void setCellForRowAtIndexPathCompletion(std::function<TableViewCell *(TableView *, const IndexPath &)> block);
    void setCanEditRowAtIndexPath(std::function<bool(TableView *, const IndexPath &)> block);
    void setHeightForRowAtIndexPathCompletion(std::function<double(TableView *, const IndexPath &)> block);
    void setDidSelectRowAtIndexPathCompletion(std::function<void(TableView *, const IndexPath &)> block);
    // With no blocks set, rows are 50 high, cannot be edited and ignore selection.
    void setDidDeselectRowAtIndexPathCompletion(std::function<void(TableView *, const IndexPath &)> block);
    // A confirmed delete of a result row.
    std::function<void(TableView *, const IndexPath &)> onCommitDelete;

    // Null once the table has been destroyed, so check it before use.
    TableView *searchResultsTableView() const { return m_table; }
    QString searchResultsTitle() const { return m_title; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    // Active: the results table lies over the contents below the search bar.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    int numberOfSections(TableView *) override { return 1; }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    bool canEditRow(TableView *table, const IndexPath &indexPath) override;
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *table, const IndexPath &indexPath) override;
    // One style answers for every row; whether a row can be edited at all is decided separately by
    // canEditRow.
    CellEditingStyle editingStyleForRow(TableView *, const IndexPath &) override { return m_editingStyle; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;
    void didDeselectRow(TableView *table, const IndexPath &indexPath) override;

private:
    void placeTable();

    // These guarded pointers turn null when their object is destroyed, which lets activation,
    // placement and the destructor test them instead of touching a dead widget.
    QPointer<IMSearchBar> m_searchBar;
    QPointer<ViewController> m_contents;
    QPointer<TableView> m_table;
    QVariantList m_results;
    CellEditingStyle m_editingStyle = CellEditingStyle::Delete;
    QString m_title;
    bool m_active = false;
    std::function<TableViewCell *(TableView *, const IndexPath &)> m_cellBlock;
    std::function<bool(TableView *, const IndexPath &)> m_canEditBlock;
    std::function<double(TableView *, const IndexPath &)> m_heightBlock;
    std::function<void(TableView *, const IndexPath &)> m_selectBlock;
    std::function<void(TableView *, const IndexPath &)> m_deselectBlock;
};
