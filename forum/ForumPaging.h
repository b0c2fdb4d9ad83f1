#pragma once

#include <QJsonObject>

#include <functional>
#include <memory>

#include <QList>
#include <QPointer>

#include "core/net/HttpTypes.h"
#include "platform/widgets/TableView.h"
#include "ui/PagedListLoader.h"

class HttpUtil;
class TableView;

// The forum's paged lists on the app's one loader: each page goes out with the list's query
// of the moment and the page fields, and a refused page shows the business-error alert.
namespace ForumPaging {
using Action = void (HttpUtil::*)(const HttpParams &, HttpSuccess, HttpFailure);
// The request of the moment: which action and with what query ("p.q.k", "p.opt", "p.id").
struct Request
{
    Action action = nullptr;
    HttpParams query;
};

std::unique_ptr<PagedListLoader> makeLoader(std::function<Request()> request, int pageSize, PagedListLoader::Apply apply,
                                            TableView *table);

// The rows of a converted page, or none.
template <class Page>
auto rowsOf(const std::optional<Page> &page) -> std::remove_reference_t<decltype(*page->list)>
{
    return page && page->list ? *page->list : std::remove_reference_t<decltype(*page->list)>();
}

// Replaces (refresh) or extends (load-more) the rows with a converted page.
template <class Row, class Page>
PagedListLoader::Loaded merge(QList<Row> &rows, PagedListLoader::Mode mode, const std::optional<Page> &page)
{
    const QList<Row> list = rowsOf(page);
    rows = mode == PagedListLoader::Refresh ? list : rows + list;
    return {rows.size(), page ? page->total : 0};
}

// The pull-to-refresh header and load-more footer calling the screen's loadNewData() and
// loadMoreData() while it exists.
template <class Screen>
void attachControls(TableView *table, Screen *screen)
{
    QPointer<Screen> self(screen);
    table->addRefreshHeader([self] {
        if (self)
            self->loadNewData();
    });
    table->addLoadMoreFooter([self] {
        if (self)
            self->loadMoreData();
    });
}
} // namespace ForumPaging
