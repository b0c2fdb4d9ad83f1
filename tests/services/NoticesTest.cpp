/*
 * Covers the notice hub, the three kinds of notice list behind KIVNoticeViewController, the text
 * of notice times, and the plain lessons page. A list gets its kind from operationFlag: 0 asks for
 * exhibition notices, 1 for exhibitor notices, and 2 asks the back end for nothing. Kinds 0 and 1
 * load ten rows a page until the total is reached, and a failed load must leave rows and page
 * index alone. Tests open a list, wait for its header and loader to finish, and then compare rows,
 * sent forms and the screen on top.
 */
#include "NewsAndEventsFixture.h"

#include <QLabel>

#include "services/KIVLessonsRootViewController.h"
#include "services/KIVNoticeRootViewController.h"
#include "services/KIVNoticeViewController.h"
#include "services/NoticeKinds.h"

namespace {
using Fields = QMap<QString, QString>;

class NoticesTest : public NewsAndEventsTest
{
protected:
    KIVNoticeViewController *openList(int kind)
    {
        auto *list = open<KIVNoticeViewController>(QStringLiteral("KIVNoticeViewController"), {{QStringLiteral("operationFlag"), kind}});
        if (list) {
            // Both conditions are needed: the refresh header and the row loader are separate
            // states, and rows are read only when both are at rest.
            EXPECT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing() && !list->isLoadingRows(); }));
        }
        return list;
    }

    QList<Fields> sentTo(const QString &path) const
    {
        QList<Fields> out;
        for (const SampleBackend::Seen &seen : backend.requests(path))
            out << seen.fields;
        return out;
    }

    // Returns when the footer stops, whether the page came or was refused, so the caller has to
    // check the rows itself.
    static void loadMore(KIVNoticeViewController *list)
    {
        list->tableView()->beginLoadingMore();
        EXPECT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    }
};
} // namespace

TEST_F(NoticesTest, HubRowsOpenTheirLists)
{
    auto *hub = open<KIVNoticeRootViewController>(QStringLiteral("KIVNoticeRootViewController"), {});
    ASSERT_NE(hub, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(hub->title(), QStringLiteral("通知"));
    // In the order of the hub's rows. The title is checked twice, on the hub's cell and on the
    // list it opens.
    const struct
    {
        const char *title;
        const char *subtitle;
        const char *path;
    } rows[] = {
        {"展会消息", "查看更多关于展会的消息", "/app/pageExhNotice"},
        {"展商通知", "不错过展商更新的每一条消息", "/app/pageExhibitorNotice"},
    };
    ASSERT_EQ(hub->tableView()->numberOfRows(0), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        TableViewCell *cell = hub->tableView()->cellForRow({0, row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), QString::fromUtf8(rows[row].title));
        EXPECT_EQ(cell->detailTextLabel()->text(), QString::fromUtf8(rows[row].subtitle));
        hub->tableView()->tapRow({0, row});
        auto *list = dynamic_cast<KIVNoticeViewController *>(nav->topViewController());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title(), QString::fromUtf8(rows[row].title));
        // Rows on the screen mean that the request was answered, so it is surely in the back end's
        // log for the next check.
        ASSERT_TRUE(waitUntil([&] { return !list->dataArray().isEmpty(); }));
        // One request with only page and size: the kind of notice is told by the path, not by a
        // field.
        EXPECT_EQ(sentTo(QLatin1String(rows[row].path)), (QList<Fields>{{{"p.q.no", "1"}, {"p.q.size", "10"}}}));
        // Back to the hub, so the next round taps from there and finds its own list on top.
        nav->popViewController(false);
    }
}

TEST_F(NoticesTest, PagesFollowEachOtherUpToTheTotal)
{
    KIVNoticeViewController *list = openList(0);
    ASSERT_NE(list, nullptr);
    // The 25 notices come as 10, 10 and 5, so two more loads fetch them all.
    ASSERT_EQ(list->dataArray().size(), 10);
    loadMore(list);
    loadMore(list);
    QStringList pages;
    for (const Fields &f : sentTo(QStringLiteral("/app/pageExhNotice")))
        pages << f.value("p.q.no");
    EXPECT_EQ(pages, (QStringList{"1", "2", "3"}));
    ASSERT_EQ(list->dataArray().size(), 25);
    // In reply order: ids 1 to 25.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(list->dataArray().at(i).lId, i + 1);
    // Not through loadMore(), as no reply is expected; one pass of the event loop is enough to let
    // a wrongly sent request start.
    list->tableView()->beginLoadingMore();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/pageExhNotice")), 3) << "all 25 are here";
    EXPECT_FALSE(list->tableView()->isLoadingMore());
}

TEST_F(NoticesTest, ARefusedOrLostPageKeepsTheRowsAndTheirPage)
{
    KIVNoticeViewController *list = openList(1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->dataArray().size(), 10);
    // Replaces the sample's answer from here on. Page 1 is already loaded, so only the next page
    // meets the refusal.
    backend.registerAction(QStringLiteral("/app/pageExhibitorNotice"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(3, QStringLiteral("服务器繁忙"));
    });
    loadMore(list);
    // The index moves on only with a page that arrived; at 2, the refused rows would be skipped by
    // the next load.
    EXPECT_EQ(list->pageIndex(), 1);
    EXPECT_EQ(list->dataArray().size(), 10);
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("服务器繁忙")});

    // From here the connection itself fails, where before the server answered with an error.
    backend.stop();
    list->tableView()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }, 15000));
    // A refresh may not empty the list before its reply is in, or a lost connection would leave
    // nothing to read.
    EXPECT_EQ(list->dataArray().size(), 10);
}

TEST_F(NoticesTest, PlatformMessagesAskNothingAndEndTheirHeader)
{
    KIVNoticeViewController *list = openList(2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("朗汇消息"));
    EXPECT_FALSE(list->tableView()->isRefreshing());
    // Read back at once, with no wait: with nothing to ask for, the footer has to end within the
    // call itself.
    list->tableView()->beginLoadingMore();
    EXPECT_FALSE(list->tableView()->isLoadingMore());
    // Without a path this looks at every request, so it also rules out one sent to the address of
    // another kind.
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(list->tableView()->numberOfSections(), 0);
}

TEST_F(NoticesTest, ANoticeOpensItsPageAndShowsItsTime)
{
    KIVNoticeViewController *list = open<KIVNoticeViewController>(QStringLiteral("KIVNoticeViewController"),
                                                                  {{QStringLiteral("operationFlag"), 1}});
    ASSERT_NE(list, nullptr);
    // Set before the rows are waited for, which is why openList() is not used here: it would
    // return only after the load, with rows perhaps drawn in the machine's own zone.
    list->setTimeZone(QTimeZone(8 * 3600));
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 10; }));
    // Page 1 holds ids 31 to 40, so id 42 needs page 2.
    loadMore(list);
    // The sample's exhibitor notices are numbered from 31: id 42 is the twelfth.
    const int index = 11;
    ASSERT_EQ(list->dataArray().at(index).lId, 42);
    // Each notice is a section of its own with a single row 0. Scrolling there and letting events
    // run brings its cell into being.
    list->tableView()->scrollToRow({index, 0});
    QCoreApplication::processEvents();
    TableViewCell *cell = list->tableView()->cellForRow({index, 0});
    ASSERT_NE(cell, nullptr);
    QStringList texts;
    for (QLabel *label : cell->contentView()->findChildren<QLabel *>())
        texts << label->text();
    // Exactly a title and a time. The labels are looked up by content, so their order in the cell
    // does not matter.
    EXPECT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.contains(list->dataArray().at(index).title));
    EXPECT_TRUE(texts.contains(NoticeKinds::timeText(list->dataArray().at(index).dt, QTimeZone(8 * 3600))));

    list->tableView()->tapRow({index, 0});
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVWebViewController"));
    EXPECT_EQ(topPlaceholder()->properties(),
              (QVariantMap{{"webTitle", "详情"}, {"operationFlag", 0}, {"url", backend.baseUrl() + "app/getExhibitorNotice?p.id=42"}}));
}

TEST(NoticeKindsTest, TimesAreWholeMinutesInTheDevicesZone)
{
    // Seconds are cut off, not rounded: the last value is 59.999 seconds past midnight at eight
    // hours east and still reads 00:00. The zero cases show the same moment in two zones.
    const struct
    {
        qint64 ms;
        int offsetSeconds;
        const char *text;
    } cases[] = {
        {0, 8 * 3600, "1970/01/01 08:00"},
        {0, 0, "1970/01/01 00:00"},
        {1797177659999LL, 8 * 3600, "2026/12/14 00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NoticeKinds::timeText(c.ms, QTimeZone(c.offsetSeconds)), QLatin1String(c.text)) << c.ms;
}

TEST_F(NoticesTest, LessonsPageIsItsTitleOverTheGrey)
{
    auto *lessons = open<KIVLessonsRootViewController>(QStringLiteral("lessonsRoot"), {});
    ASSERT_NE(lessons, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(lessons->title(), QStringLiteral("名人讲堂"));
    EXPECT_TRUE(lessons->findChildren<QWidget *>().isEmpty());
    // The page has no child widgets to ask, so its background is read from a picture of it, at the
    // centre.
    const QImage shot = lessons->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(247, 247, 247));
    nav->popViewController(false);
    EXPECT_EQ(nav->topViewController(), root);
}
