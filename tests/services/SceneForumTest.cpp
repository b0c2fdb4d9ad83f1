/*
 * Checks the list of events held alongside an exhibition, from its request to the page a row
 * opens, and the text of an event's times. The list sends the exhibition id once and shows the
 * rows of the reply; a tap pushes the browser, here a placeholder, with the address of that event.
 * A refusal is shown as an alert and its data is not used. These tests run on the shared fixture
 * class itself, with no helpers of their own.
 */
#include "NewsAndEventsFixture.h"

#include "services/DetailPages.h"
#include "services/KIVSceneForumViewController.h"

#include <QLabel>

TEST_F(NewsAndEventsTest, EventsListOpensTheEventPage)
{
    auto *events = open<KIVSceneForumViewController>(QStringLiteral("KIVSceneForumViewController"), {{QStringLiteral("exhibitionId"), 101}});
    ASSERT_TRUE(events);
    // A fixed zone keeps the expected text below the same on every machine; it is set before the
    // rows are waited for.
    events->setTimeZone(QTimeZone::utc());
    EXPECT_EQ(events->title(), QStringLiteral("同期活动"));
    ASSERT_TRUE(waitUntil([&] { return events->dataArray().size() == 3; }));
    const auto sent = backend.requests(QStringLiteral("/app/listExhibitionForum"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().fields, (QMap<QString, QString>{{QStringLiteral("p.id"), QStringLiteral("101")}}));

    // Has the cells made again from the loaded rows and the zone set above before one is read.
    events->tableView()->reloadData();
    TableViewCell *cell = events->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(cell);
    QStringList texts;
    // The times are 10,800,000 ms apart, which is the three hours between 02:00 and 05:00.
    for (QLabel *label : cell->contentView()->findChildren<QLabel *>())
        texts << label->text();
    // 1797213600000 and 1797224400000 ms, in UTC.
    EXPECT_TRUE(texts.contains(QStringLiteral("2026/12/14 02:00 - 2026/12/14 05:00"))) << texts.join('|').toStdString();

    events->tableView()->tapRow({0, 0});
    PlaceholderViewController *page = topPlaceholder();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->screenName(), QStringLiteral("KIVWebViewController"));
    EXPECT_EQ(page->property(QStringLiteral("webTitle")).toString(), QStringLiteral("详情"));
    EXPECT_EQ(page->property(QStringLiteral("operationFlag")).toInt(), 0);
    // The 12 is the event's own id; the exhibition's 101 appears only in the list request.
    EXPECT_EQ(page->property(QStringLiteral("url")).toString(), backend.baseUrl() + QStringLiteral("app/getExhibitionForum?p.id=12"));
}

TEST_F(NewsAndEventsTest, EventsListKeepsItsRowsOnARefusal)
{
    backend.registerAction(QStringLiteral("/app/listExhibitionForum"), false, [](SampleBackend &, const BackendRequest &) {
        BackendReply reply = BackendReply::error(108001, QStringLiteral("展会不存在"));
        // An error reply that carries a row all the same: a list that read the data without
        // looking at the code first would show it.
        reply.data = QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("title"), QStringLiteral("x")}}};
        return reply;
    });
    auto *events = open<KIVSceneForumViewController>(QStringLiteral("KIVSceneForumViewController"), {{QStringLiteral("exhibitionId"), 7}});
    // The list is empty before the reply as well as after it, so the alert is the only sign that
    // the reply has been handled.
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("展会不存在")});
    EXPECT_TRUE(events->dataArray().isEmpty());
}

TEST(DetailPages, EventTimesAreWholeSecondsInTheGivenZone)
{
    const QTimeZone shanghai("Asia/Shanghai");
    // The extra 999 ms of the start are dropped, and 02:00 UTC becomes 10:00 in Shanghai.
    EXPECT_EQ(DetailPages::eventTimeText(1797213600999, 1797224400000, shanghai), QStringLiteral("2026/12/14 10:00 - 2026/12/14 13:00"));
    // One millisecond short of a minute still reads 00:00, so times are cut and not rounded.
    EXPECT_EQ(DetailPages::eventTimeText(0, 59999, QTimeZone::utc()), QStringLiteral("1970/01/01 00:00 - 1970/01/01 00:00"));
}
