// The paged-list loader against a scripted back end: which page each request asks for,
// which replies still count, and what the table's header and footer show.
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "platform/Alerts.h"
#include "platform/widgets/TableView.h"
#include "ui/PagedListLoader.h"

namespace {

// Rows are plain numbers; a reply's "data" holds {"total", "list"}.
QJsonObject page(const QList<int> &rows, qint64 total, int code = 0)
{
    QJsonArray list;
    for (int row : rows)
        list.append(row);
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("desc"), code ? QStringLiteral("查询失败") : QString()},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("list"), list}}}};
}

class PagedListLoaderTest : public ::testing::Test
{
protected:
    struct Sent
    {
        int page = 0;
        PagedListLoader::Done done;
    };

    void SetUp() override
    {
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        loader = std::make_unique<PagedListLoader>(
            [this](int p, PagedListLoader::Done done) { sent.append({p, std::move(done)}); },
            [this](const QJsonObject &reply, PagedListLoader::Mode mode) {
                const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
                if (mode == PagedListLoader::Refresh)
                    rows.clear();
                for (const QJsonValue &v : data.value(QStringLiteral("list")).toArray())
                    rows.append(v.toInt());
                return PagedListLoader::Listed{rows.size(), data.value(QStringLiteral("total")).toInteger()};
            });
        table.resize(320, 400);
        loader->attach(&table, true, true);
        table.show();
    }

    void TearDown() override { Alerts::install(std::make_shared<RecordingAlertPresenter>()); }

    // Answers the oldest request still open.
    void answer(const std::optional<QJsonObject> &reply)
    {
        ASSERT_FALSE(sent.isEmpty());
        Sent s = sent.takeFirst();
        s.done(reply);
    }

    std::shared_ptr<RecordingAlertPresenter> alerts;
    TableView table;
    std::unique_ptr<PagedListLoader> loader;
    QList<Sent> sent;
    QList<int> rows;
};

TEST_F(PagedListLoaderTest, PagesMoveOnUntilTheTotalAndARefreshStartsOver)
{
    loader->refresh();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().page, 1);
    EXPECT_TRUE(table.isRefreshing());
    answer(page({1, 2}, 5));
    EXPECT_FALSE(table.isRefreshing());
    EXPECT_EQ(loader->pageIndex(), 1);
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::Idle);

    loader->loadMore();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().page, 2);
    answer(page({3, 4}, 5));
    loader->loadMore();
    EXPECT_EQ(sent.first().page, 3);
    answer(page({5}, 5));
    EXPECT_EQ(rows, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(loader->pageIndex(), 3);
    // All five are listed: the footer says so and asks for nothing more.
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::NoMoreData);
    loader->loadMore();
    EXPECT_TRUE(sent.isEmpty());

    loader->refresh();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().page, 1);
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::Idle);
    answer(page({1, 2}, 5));
    EXPECT_EQ(rows, (QList<int>{1, 2}));
    EXPECT_EQ(loader->pageIndex(), 1);
}

TEST_F(PagedListLoaderTest, ARefusedOrLostPageChangesNothingButTheSpinner)
{
    loader->refresh();
    answer(page({1, 2}, 6));

    loader->loadMore();
    answer(page({}, 0, 105001));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("查询失败")});
    EXPECT_EQ(rows, (QList<int>{1, 2}));
    EXPECT_EQ(loader->pageIndex(), 1);
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::Idle);

    loader->loadMore();
    answer(std::nullopt);
    EXPECT_EQ(rows, (QList<int>{1, 2}));
    EXPECT_EQ(loader->pageIndex(), 1);
    EXPECT_FALSE(table.isLoadingMore());

    // The same page is asked for again.
    loader->loadMore();
    EXPECT_EQ(sent.first().page, 2);

    // A refused refresh keeps the rows too.
    answer(page({3, 4}, 6));
    loader->refresh();
    answer(page({}, 0, 105001));
    EXPECT_EQ(rows, (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(table.isRefreshing());
}

TEST_F(PagedListLoaderTest, RepliesSentBeforeARefreshAreDropped)
{
    loader->refresh();
    answer(page({1, 2}, 10));
    loader->loadMore();
    ASSERT_EQ(sent.size(), 1);
    // The pull starts over while page 2 is under way; page 2 arrives after the new page 1.
    loader->refresh();
    EXPECT_FALSE(table.isLoadingMore());
    ASSERT_EQ(sent.size(), 2);
    Sent stale = sent.takeFirst();
    answer(page({7, 8}, 10));
    stale.done(page({3, 4}, 10));
    EXPECT_EQ(rows, (QList<int>{7, 8}));
    EXPECT_EQ(loader->pageIndex(), 1);

    // A reply after the loader is gone reaches nothing.
    loader->loadMore();
    Sent orphan = sent.takeFirst();
    loader.reset();
    orphan.done(page({9}, 10));
    EXPECT_EQ(rows, (QList<int>{7, 8}));
}

TEST(PagedListLoaderWithoutTable, LoadsOnRequestOnlyAndStopsAtTheTotal)
{
    QList<int> pages;
    PagedListLoader::Done pending;
    int taken = 0;
    PagedListLoader loader([&](int p, PagedListLoader::Done done) { pages << p; pending = std::move(done); },
                           [&](const QJsonObject &, PagedListLoader::Mode) {
                               ++taken;
                               return PagedListLoader::Listed{3 * taken, 4};
                           });
    loader.refresh();
    EXPECT_TRUE(loader.isLoading());
    // One page at a time.
    loader.loadMore();
    EXPECT_EQ(pages, QList<int>{1});
    pending(page({1, 2, 3}, 4));
    EXPECT_FALSE(loader.isLoading());
    EXPECT_EQ(taken, 1);
    loader.loadMore();
    EXPECT_EQ(pages, (QList<int>{1, 2}));
    pending(page({4}, 4));
    loader.loadMore();
    EXPECT_EQ(pages, (QList<int>{1, 2}));
}

} // namespace
