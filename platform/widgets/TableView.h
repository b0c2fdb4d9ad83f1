#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/widgets/TableViewCell.h"

class QLabel;
class QPushButton;
class ActivityIndicator;
class TableView;

struct IndexPath
{
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath &a, const IndexPath &b) { return a.section == b.section && a.row == b.row; }
    friend bool operator<(const IndexPath &a, const IndexPath &b)
    {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
};

enum class CellEditingStyle { None = 0, Delete = 1, Insert = 2 };

// What a table shows. Only the row count and the cell are required.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *) { return 1; }
    virtual int numberOfRows(TableView *, int section) = 0;
    // Usually a cell from TableView::dequeueReusableCell() or a new one; the table owns it.
    virtual TableViewCell *cellForRow(TableView *, const IndexPath &) = 0;
    virtual QString titleForHeader(TableView *, int) { return {}; }
    virtual QString titleForFooter(TableView *, int) { return {}; }
    virtual QStringList sectionIndexTitles(TableView *) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView *, const QString &, int index) { return index; }
    virtual bool canEditRow(TableView *, const IndexPath &) { return false; }
    virtual void commitEditingStyle(TableView *, CellEditingStyle, const IndexPath &) {}
};

// How a table looks and what it reports. Negative heights mean "the table's default".
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual double heightForRow(TableView *, const IndexPath &) { return -1; }
    virtual double heightForHeader(TableView *, int) { return -1; }
    virtual double heightForFooter(TableView *, int) { return -1; }
    // The table takes ownership of returned views.
    virtual QWidget *viewForHeader(TableView *, int) { return nullptr; }
    virtual QWidget *viewForFooter(TableView *, int) { return nullptr; }
    virtual CellEditingStyle editingStyleForRow(TableView *, const IndexPath &) { return CellEditingStyle::Delete; }
    virtual QString titleForDeleteConfirmation(TableView *, const IndexPath &) { return QStringLiteral("删除"); }
    virtual void didSelectRow(TableView *, const IndexPath &) {}
    virtual void didDeselectRow(TableView *, const IndexPath &) {}
    virtual void didScroll(TableView *) {}
};

// A vertically scrolling list of sections and rows, creating cells only for rows on
// screen and reusing them by identifier. It can carry a pull-to-refresh header and a
// load-more footer; both are begun and ended explicitly.
class TableView : public QScrollArea
{
public:
    enum class Style { Plain, Grouped };
    enum class LoadMoreState { Idle, Loading, NoMoreData };

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }
    void setDataSource(TableViewDataSource *dataSource);
    void setDelegate(TableViewDelegate *delegate);
    void reloadData();
    // Row changes: the table reloads (no row animations here).
    void deleteRows(const QList<IndexPath> &rows);
    void insertRows(const QList<IndexPath> &rows);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    TableViewCell *dequeueReusableCell(const QString &identifier);
    // The cell on screen for a row, or nullptr.
    TableViewCell *cellForRow(const IndexPath &indexPath) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QWidget *headerViewForSection(int section) const;
    // Rectangles in content coordinates.
    QRect rectForRow(const IndexPath &indexPath) const;
    QRect rectForHeader(int section) const;
    QRect rectForFooter(int section) const;
    std::optional<IndexPath> indexPathForRowAt(const QPoint &contentPoint) const;

    void setRowHeight(double height);
    double rowHeight() const { return m_rowHeight; }
    void setSectionHeaderHeight(double height) { m_headerHeight = height; }
    void setSectionFooterHeight(double height) { m_footerHeight = height; }
    void setTableHeaderView(QWidget *view);
    QWidget *tableHeaderView() const { return m_tableHeader; }
    void setTableFooterView(QWidget *view);
    QWidget *tableFooterView() const { return m_tableFooter; }
    void setBackgroundColor(const QColor &colour);
    void setSeparatorsHidden(bool hidden);

    // Selection. tapRow() acts as a user's tap: select, then tell the delegate.
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    void selectRow(const IndexPath &indexPath, bool animated = false);
    void deselectRow(const IndexPath &indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void tapRow(const IndexPath &indexPath);

    // Scrolling, in content coordinates.
    int contentOffset() const;
    void setContentOffset(int y);
    int contentHeight() const { return m_contentHeight; }
    void scrollToRow(const IndexPath &indexPath);

    // Editing: a delete control on editable rows, or a swipe that shows the delete button.
    void setEditing(bool editing, bool animated = false);
    bool isEditing() const { return m_editing; }
    // Shows the delete button on an editable row, as a swipe to the left does.
    bool showDeleteConfirmation(const IndexPath &indexPath);
    std::optional<IndexPath> deleteConfirmationRow() const { return m_deleteRow; }
    // Taps the shown delete button: the data source commits the deletion.
    void confirmDelete();
    void hideDeleteConfirmation();

    // The letters down the right edge; tapping one scrolls to its section.
    QStringList sectionIndexTitles() const { return m_indexTitles; }
    void tapSectionIndex(int index);

    // Pull-to-refresh header. A begin while the table is not on screen waits until it is
    // shown; the action then runs once.
    void addRefreshHeader(std::function<void()> action);
    bool hasRefreshHeader() const { return bool(m_refreshAction); }
    void beginRefreshing();
    // Begins at once, even while the table is not on screen yet (a list that the first screen
    // shows asks for its rows while its widgets are still being laid out).
    void beginRefreshingNow();
    void endRefreshing();
    bool isRefreshing() const { return m_refreshing; }

    // Load-more footer; an automatic one begins by itself when scrolled to the end.
    void addLoadMoreFooter(std::function<void()> action, bool automatic = true);
    bool hasLoadMoreFooter() const { return bool(m_loadMoreAction); }
    void beginLoadingMore();
    void endLoadingMore();
    bool isLoadingMore() const { return m_loadState == LoadMoreState::Loading; }
    void setNoMoreData(bool noMore);
    LoadMoreState loadMoreState() const { return m_loadState; }
    void setLoadMoreFooterHidden(bool hidden);

    std::function<void()> onScroll;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Section
    {
        int headerY = 0, headerH = 0;
        std::vector<int> rowY;
        std::vector<int> rowH;
        int footerY = 0, footerH = 0;
    };

    void computeLayout();
    void layoutVisible();
    void recycle(const IndexPath &indexPath, TableViewCell *cell);
    void recycleAll(std::map<IndexPath, TableViewCell *> cells);
    QWidget *makeSectionView(int section, bool header);
    void clearSectionViews();
    void scrolled();
    // The load-more footer is idle and in view.
    bool footerReached() const;
    void updateFooterView();
    void updateRefreshView();
    void layoutIndex();
    void pressAt(const QPoint &contentPoint);
    void moveTo(const QPoint &contentPoint);
    void releaseAt(const QPoint &contentPoint);
    bool isEditable(const IndexPath &indexPath) const;
    void runRefreshAction();

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    QWidget *m_content = nullptr;
    std::vector<Section> m_sections;
    int m_contentHeight = 0;
    double m_rowHeight = 44;
    double m_headerHeight = -1;
    double m_footerHeight = -1;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    std::map<IndexPath, TableViewCell *> m_visible;
    std::map<QString, std::vector<TableViewCell *>> m_reuse;
    std::map<int, QPointer<QWidget>> m_headerViews;
    std::map<int, QPointer<QWidget>> m_footerViews;
    std::map<IndexPath, QPushButton *> m_editControls;
    bool m_separatorsHidden = false;
    bool m_allowsSelection = true;
    std::optional<IndexPath> m_selected;
    bool m_editing = false;
    std::optional<IndexPath> m_deleteRow;
    QPushButton *m_deleteButton = nullptr;
    QStringList m_indexTitles;
    QWidget *m_indexBar = nullptr;

    std::function<void()> m_refreshAction;
    QWidget *m_refreshView = nullptr;
    QLabel *m_refreshLabel = nullptr;
    ActivityIndicator *m_refreshSpinner = nullptr;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    int m_wheelPull = 0;

    std::function<void()> m_loadMoreAction;
    bool m_loadMoreAutomatic = true;
    bool m_loadMoreHidden = false;
    LoadMoreState m_loadState = LoadMoreState::Idle;
    QWidget *m_footerView = nullptr;
    QLabel *m_footerLabel = nullptr;
    ActivityIndicator *m_footerSpinner = nullptr;

    // Touch tracking.
    std::optional<QPoint> m_pressPoint;
    std::optional<IndexPath> m_pressRow;
    int m_pressOffset = 0;
    bool m_dragging = false;
    bool m_swiped = false;
    bool m_inLayout = false;
};
