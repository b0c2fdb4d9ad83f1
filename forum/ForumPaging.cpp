/*
 * Connects a list's changing query to a PagedListLoader, sending each page through the shared
 * HttpUtil.
 */
#include "forum/ForumPaging.h"

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "forum/ForumForms.h"

std::unique_ptr<PagedListLoader> ForumPaging::makeLoader(std::function<Request()> request, int pageSize,
                                                         PagedListLoader::Apply apply, TableView *table)
{
    auto send = [request = std::move(request), pageSize](PagedListLoader::Mode, int page, HttpSuccess success,
                                                         HttpFailure failure) {
        // Asked anew for each page, so a changed filter or keyword takes effect without a new
        // loader. The action must be set, as it is called straight through the member pointer.
        const Request now = request();
        (HttpUtil::sharedManager().*now.action)(ForumForms::withPage(now.query, page, pageSize), std::move(success),
                                                std::move(failure));
    };
    auto loader = std::make_unique<PagedListLoader>(std::move(send), std::move(apply));
    loader->setTableView(table);
    return loader;
}
