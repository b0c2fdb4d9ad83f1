#include "platform/widgets/TableView.h"
#include "ui/PagedListLoader.h"

#include <gtest/gtest.h>

namespace {
using Mode = PagedListLoader::Mode;

// Loads a list of `total` rows the way a screen does, page by page.
struct FakeList
{
    explicit FakeList(int pageSize, int total) : loader(pageSize), total(total) {}

    bool more()
    {
        const auto ticket = loader.begin(Mode::LoadMore);
        if (!ticket)
            return false;
        pages << ticket->page;
        deliver(*ticket);
        return true;
    }
    void deliver(const PagedListLoader::Ticket &ticket)
    {
        QList<int> page;
        for (int i = (ticket.page - 1) * loader.pageSize(); i < total && i < ticket.page * loader.pageSize(); ++i)
            page << i;
        PagedListLoader::merge(rows, ticket, page);
        loader.succeeded(ticket, rows.size(), page.size(), total);
    }

    PagedListLoader loader;
    int total;
    QList<int> rows;
    QList<int> pages;
};
} // namespace

TEST(PagedListLoader, StopsAtTheTotal)
{
    FakeList list(20, 45);
    list.deliver(*list.loader.begin(Mode::Refresh));
    while (list.more()) {
    }
    EXPECT_EQ(list.pages, (QList<int>{2, 3}));
    EXPECT_EQ(list.rows.size(), 45);
    EXPECT_TRUE(list.loader.atEnd());
    EXPECT_EQ(list.loader.pageIndex(), 3);

    // A refresh starts over and may go on again.
    list.deliver(*list.loader.begin(Mode::Refresh));
    EXPECT_EQ(list.rows.size(), 20);
    EXPECT_FALSE(list.loader.atEnd());
}

TEST(PagedListLoader, AnExactMultipleEndsWithoutAnEmptyRequest)
{
    FakeList list(5, 10);
    list.deliver(*list.loader.begin(Mode::Refresh));
    EXPECT_TRUE(list.more());
    EXPECT_FALSE(list.more());
    EXPECT_EQ(list.pages, (QList<int>{2}));
}

TEST(PagedListLoader, AFailureKeepsThePageAndTheRows)
{
    FakeList list(5, 12);
    list.deliver(*list.loader.begin(Mode::Refresh));
    const auto failing = list.loader.begin(Mode::LoadMore);
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->page, 2);
    EXPECT_FALSE(list.loader.begin(Mode::LoadMore)) << "one load-more at a time";
    list.loader.failed(*failing);
    EXPECT_EQ(list.loader.pageIndex(), 1);
    EXPECT_EQ(list.rows.size(), 5);
    const auto retry = list.loader.begin(Mode::LoadMore);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->page, 2);
}

TEST(PagedListLoader, ARefreshMakesRepliesOnTheirWayStale)
{
    FakeList list(5, 12);
    list.deliver(*list.loader.begin(Mode::Refresh));
    const auto late = list.loader.begin(Mode::LoadMore);
    const auto refresh = list.loader.begin(Mode::Refresh);
    EXPECT_FALSE(list.loader.isCurrent(*late));
    EXPECT_TRUE(list.loader.isCurrent(*refresh));
    list.loader.succeeded(*late, 10, 5, 12);
    EXPECT_EQ(list.loader.pageIndex(), 1) << "a stale page moves nothing";

    list.loader.invalidate();
    EXPECT_FALSE(list.loader.isCurrent(*refresh));
}

TEST(PagedListLoader, StopsTheBoundTableAndMarksItsEnd)
{
    TableView table;
    PagedListLoader loader(5);
    loader.bindTable(&table);
    table.addRefreshHeader([] {});
    table.addLoadMoreFooter([] {});

    auto ticket = loader.begin(Mode::Refresh);
    table.beginRefreshing();
    loader.failed(*ticket);
    EXPECT_FALSE(table.isRefreshing()) << "a failed refresh stops spinning";

    ticket = loader.begin(Mode::Refresh);
    loader.succeeded(*ticket, 5, 5, 7);
    table.beginLoadingMore();
    ticket = loader.begin(Mode::LoadMore);
    loader.succeeded(*ticket, 7, 2, 7);
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::NoMoreData);
}
