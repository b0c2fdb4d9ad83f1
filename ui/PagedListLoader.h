#pragma once

#include <QList>
#include <QPointer>

#include <optional>

class TableView;

// The page bookkeeping of a paged list with a pull-to-refresh header and a load-more
// footer, shared by every such list:
// - a refresh asks for page 1 and makes every reply still on its way stale;
// - loading more asks for the page after the last one received, and only one load-more
//   runs at a time;
// - the page index moves only when a page arrives; a failure keeps the rows and the index;
// - the list ends once it holds "total" rows (or a page comes back short), and the footer
//   then shows that there is no more.
// With a table bound, the header or footer that started a request is stopped when it ends.
class PagedListLoader
{
public:
    enum class Mode { Refresh, LoadMore };
    // One request: what it asked for and whether a newer one has replaced it.
    struct Ticket
    {
        Mode mode = Mode::Refresh;
        int page = 1;
        int generation = 0;
    };

    explicit PagedListLoader(int pageSize);

    int pageSize() const { return m_pageSize; }
    // The last page received; 0 before the first.
    int pageIndex() const { return m_pageIndex; }
    bool atEnd() const { return m_atEnd; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool isRefreshing() const { return m_refreshing; }

    // The header and footer this loader stops and marks; may be left unset.
    void bindTable(TableView *table);

    // A new request, or none when loading more makes no sense (the end was reached, a
    // load-more or a refresh is running). A refresh always starts.
    std::optional<Ticket> begin(Mode mode);
    // Whether the reply of a ticket still counts.
    bool isCurrent(const Ticket &ticket) const;
    // A page arrived for a current ticket: `rowCount` is the number of rows now listed,
    // `pageRows` the rows this page brought, `total` the back end's count of all rows.
    void succeeded(const Ticket &ticket, qsizetype rowCount, qsizetype pageRows, qint64 total);
    // The request of a current ticket failed: nothing moves, the control stops.
    void failed(const Ticket &ticket);
    // Forgets every request on its way (a screen that changes what it lists).
    void invalidate();

    // Puts one page into the rows: a refresh replaces them, loading more appends.
    template <class T>
    static void merge(QList<T> &rows, const Ticket &ticket, const QList<T> &page)
    {
        if (ticket.mode == Mode::Refresh)
            rows = page;
        else
            rows += page;
    }

private:
    void finish(const Ticket &ticket);

    int m_pageSize;
    int m_pageIndex = 0;
    int m_generation = 0;
    bool m_atEnd = false;
    bool m_loadingMore = false;
    bool m_refreshing = false;
    QPointer<TableView> m_table;
};
