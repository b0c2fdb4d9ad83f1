#pragma once

#include <QJsonObject>

#include <functional>
#include <memory>

#include "core/net/HttpTypes.h"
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
} // namespace ForumPaging
