/*
 * Drives the company news page against the sample back end: its types, its top news carousel, and
 * its list paged ten rows at a time. Opening the page asks for the types and then for page 1 of
 * the first type; choosing another type starts again at page 1. The tests compare the exact forms
 * the back end received with the rows the page holds. A request is logged before its reply is
 * handled, so they wait on the page's own loading state before reading rows.
 */
#include "NewsAndEventsFixture.h"

#include "exhibitions/PictureCarousel.h"
#include "services/KIVCompanyNewsRootViewController.h"

#include <QJsonArray>
#include <QPushButton>

namespace {
// The p.id here is the news type, not the exhibition. Forms are compared as whole maps, so an
// extra or absent field fails a test as well as a wrong value.
QMap<QString, QString> newsForm(const QString &type, const QString &page)
{
    return {{QStringLiteral("p.id"), type},
            {QStringLiteral("p.q.no"), page},
            {QStringLiteral("p.q.size"), QStringLiteral("10")},
            {QStringLiteral("p.q.ts"), QString()}};
}
} // namespace

class NewsPageTest : public NewsAndEventsTest
{
protected:
    KIVCompanyNewsRootViewController *openNews(int exhibitionId)
    {
        auto *news = open<KIVCompanyNewsRootViewController>(QStringLiteral("KIVCompanyNewsRootViewController"),
                                                            {{QStringLiteral("exhibitionId"), exhibitionId}});
        if (news) {
            EXPECT_TRUE(idle(news));
        }
        return news;
    }

    bool idle(KIVCompanyNewsRootViewController *news)
    {
        // A page index above 0 shows that the first page has arrived; without that condition, a
        // page that has not begun to load would pass as idle.
        return waitUntil([&] {
            return news->loader().pageIndex() > 0 && !news->loader().isLoading() && !news->myTableView()->isLoadingMore();
        });
    }

    QList<QMap<QString, QString>> newsRequests() const
    {
        QList<QMap<QString, QString>> forms;
        for (const auto &seen : backend.requests(QStringLiteral("/app/pageExhNews")))
            forms << seen.fields;
        return forms;
    }
};

TEST_F(NewsPageTest, FirstTypeLoadsAndASecondTypeIsSelected)
{
    KIVCompanyNewsRootViewController *news = openNews(101);
    ASSERT_TRUE(news);
    EXPECT_EQ(news->title(), QStringLiteral("资讯"));
    const auto typeRequests = backend.requests(QStringLiteral("/app/listExhNewsType"));
    ASSERT_EQ(typeRequests.size(), 1);
    EXPECT_EQ(typeRequests.first().fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QStringLiteral("101")}, {QStringLiteral("p.ts"), QStringLiteral("0")}}));
    // Type 1 is the first type of the reply, asked for without a tap.
    EXPECT_EQ(newsRequests(), QList{newsForm(QStringLiteral("1"), QStringLiteral("1"))});
    EXPECT_EQ(news->dataArray().size(), 10);
    ASSERT_EQ(news->topDataArray().size(), 3);
    ASSERT_TRUE(news->scrollView());
    EXPECT_EQ(news->scrollView()->pictureCount(), 3);
    ASSERT_EQ(news->categoryBtnArray().size(), 3);

    news->categoryBtnArray().at(1)->click();
    // Timers run only when the clock is moved, so the sliding line needs this step to reach its
    // place: 80 for the button at index 1.
    clock->advance(300);
    EXPECT_EQ(news->categoryLineView()->x(), 80);
    QPushButton *second = news->categoryBtnArray().at(1);
    EXPECT_TRUE(second->styleSheet().contains(QColor(254, 88, 43).name()));
    EXPECT_EQ(second->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(second->font().pixelSize(), 16);
    EXPECT_EQ(news->categoryBtnArray().at(0)->font().pixelSize(), 14);
    EXPECT_TRUE(news->categoryBtnArray().at(0)->styleSheet().contains(QColor(134, 134, 134).name()));
    // The second request is counted while its reply may still be on its way, so the loader must
    // have finished too.
    ASSERT_TRUE(waitUntil([&] { return newsRequests().size() == 2 && !news->loader().isLoading(); }));
    EXPECT_EQ(newsRequests().last(), newsForm(QStringLiteral("2"), QStringLiteral("1")));
    // The first row belongs to the new type, so the rows were replaced; appended rows would leave
    // the old type on top.
    EXPECT_TRUE(news->dataArray().first().title.startsWith(QStringLiteral("行业动态")));

    // A tap on a top news item opens its page.
    news->scrollView()->tapPicture(1);
    PlaceholderViewController *page = topPlaceholder();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property(QStringLiteral("url")).toString(),
              backend.baseUrl() + QStringLiteral("app/getExhNews?p.id=%1").arg(news->topDataArray().at(1).lId));
}

// Four loads after page 1 go: page 2 gives 20 rows, page 3 is refused and leaves 20, page 3 again
// gives 25, and the last asks nothing because the total is reached.
TEST_F(NewsPageTest, LoadingMoreRetriesAFailedPageAndStopsAtTotal)
{
    KIVCompanyNewsRootViewController *news = openNews(101);
    ASSERT_TRUE(news);
    // Page 3 is refused once only; the second request for it succeeds.
    backend.withLock([&] { backend.areaState(QStringLiteral("web")).insert(QStringLiteral("refuseNewsPages"), QJsonArray{3}); });
    TableView *table = news->myTableView();
    for (int i = 0; i < 4; ++i) {
        table->beginLoadingMore();
        // Each load must end before the next begins, or the calls would not stand for four
        // separate attempts.
        ASSERT_TRUE(idle(news));
    }
    QStringList pages;
    for (const auto &form : newsRequests())
        pages << form.value(QStringLiteral("p.q.no"));
    // 2, a refused 3 asked again, and nothing after the 25th row.
    EXPECT_EQ(pages, (QStringList{"1", "2", "3", "3"}));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("稍后再试")});
    EXPECT_EQ(news->dataArray().size(), 25);
    EXPECT_EQ(table->loadMoreState(), TableView::LoadMoreState::NoMoreData);
}

TEST_F(NewsPageTest, ALoadForTheTypeShownBeforeIsDropped)
{
    KIVCompanyNewsRootViewController *news = openNews(101);
    ASSERT_TRUE(news);
    // Page 2 of the first type is on its way when the second type is chosen.
    news->myTableView()->beginLoadingMore();
    // Called straight after the load began, with no turn of the event loop in the test between
    // them, so the reply for page 2 cannot have been handled yet.
    news->btnClicked(1);
    // Three requests: pages 1 and 2 of the first type, then page 1 of the second.
    ASSERT_TRUE(waitUntil([&] { return newsRequests().size() == 3 && !news->loader().isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/pageExhNews")) == 3; }));
    // Gives a late reply its chance to arrive before the rows are counted; if it were taken, there
    // would be more than 10 rows or titles of the first type.
    QCoreApplication::processEvents();
    EXPECT_EQ(news->dataArray().size(), 10);
    for (const ExhNews4List &item : news->dataArray())
        EXPECT_TRUE(item.title.startsWith(QStringLiteral("行业动态"))) << item.title.toStdString();
}

TEST_F(NewsPageTest, IndustryNewsAndAFailedConnection)
{
    // Exhibition 0 stands for industry news: the types are asked for with id 0, and the first of
    // them is type 4.
    KIVCompanyNewsRootViewController *news = openNews(0);
    ASSERT_TRUE(news);
    const auto typeRequests = backend.requests(QStringLiteral("/app/listExhNewsType"));
    ASSERT_EQ(typeRequests.size(), 1);
    EXPECT_EQ(typeRequests.first().fields.value(QStringLiteral("p.id")), QStringLiteral("0"));
    EXPECT_EQ(newsRequests().first().value(QStringLiteral("p.id")), QStringLiteral("4"));

    backend.stop();
    news->myTableView()->beginLoadingMore();
    // The failed connection ends loading, and the page stays where it was.
    ASSERT_TRUE(waitUntil([&] { return !news->myTableView()->isLoadingMore(); }, 35000));
    EXPECT_EQ(news->loader().pageIndex(), 1);
    EXPECT_EQ(news->dataArray().size(), 10);

    // The carousel timer belongs to the page.
    const int timers = clock->activeCount();
    nav->popViewController(false);
    // A deferred delete waits for the event loop, so it is forced here; the timers can only be
    // compared once the page is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(clock->activeCount(), timers);
}
