// An organisation's attended and hosted exhibitions: the pages asked for and where a row
// leads.
#include "QuickFilterTestSupport.h"

#include <QDir>

#include "exhibitions/KIVDifferentRoleRelationExhTableViewController.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"

namespace {
using OrgExhibitionsTest = QuickFilterTest;

// Seven exhibitions at five a page: the first page brings 5 rows, the second the remaining 2, and
// then the list must stop asking.
TEST_F(OrgExhibitionsTest, AttendedListPagesToTheTotalAndOpensTheExhibitorPage)
{
    auto *list = open<KIVDifferentRoleRelationExhTableViewController>(
        KIVDifferentRoleRelationExhTableViewController::kScreenName,
        {{QStringLiteral("operationFlag"), 4}, {QStringLiteral("enterpiseId"), 77}});
    ASSERT_NE(list, nullptr);
    const auto sent = [this] { return requests(QStringLiteral("/app/pageExh")); };
    // A recorded request does not mean its reply has been read, so the wait also needs the list to
    // have finished loading.
    ASSERT_TRUE(waitUntil([&] { return sent().size() == 1 && !list->isLoading(); }));
    EXPECT_EQ(list->title(), QStringLiteral("参加过的展会"));
    const QString empty = QStringLiteral("");
    // The maps are compared whole: a missing or an additional field fails just as a wrong value
    // does.
    EXPECT_EQ(sent().first().fields,
              (QMap<QString, QString>{{QStringLiteral("p.opt"), QStringLiteral("4")}, {QStringLiteral("p.id"), QStringLiteral("77")},
                                      {QStringLiteral("p.q.no"), QStringLiteral("1")}, {QStringLiteral("p.q.size"), QStringLiteral("5")},
                                      {QStringLiteral("p.q.sort"), empty}, {QStringLiteral("p.q.ts"), empty},
                                      {QStringLiteral("p.q.lon"), empty}, {QStringLiteral("p.q.lat"), empty}}));
    EXPECT_EQ(list->dataArray().size(), 5);

    list->loadMoreData();
    ASSERT_TRUE(waitUntil([&] { return sent().size() == 2 && !list->isLoading(); }));
    EXPECT_EQ(sent().last().fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    // The second page is added to the first (5 + 2 = 7), so the last row is the seventh exhibitor,
    // 7707.
    ASSERT_EQ(list->dataArray().size(), 7);
    EXPECT_EQ(list->dataArray().last().ee_id, 7707);
    // Seven of seven: no third page.
    list->loadMoreData();
    // Gives a request sent by mistake the chance to show up before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(sent().size(), 2);

    // Fixes the zone at UTC+8 (8 * 3600 = 28800 seconds) whatever the machine's own zone is; the
    // reload then fills the rows again with it.
    list->setTimeZone(QTimeZone(8 * 3600));
    list->tableView()->reloadData();
    auto *cell = dynamic_cast<KIVExhibitionTableViewCell *>(list->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->subtitleLabel01()->text().startsWith(QStringLiteral("时间: ")));
    EXPECT_TRUE(cell->subtitleLabel01()->text().contains(QStringLiteral(" ~ ")));
    // A picture to look at; the result of the save is not checked, so a failed write does not fail
    // the test.
    window->grab().save(QDir::temp().filePath(QStringLiteral("org_attended.png")));

    list->tableView()->tapRow({0, 0});
    // A placeholder stands in for the exhibitor page and keeps the properties it was opened with,
    // which shows what the row passed on.
    auto *exhibitor = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(exhibitor, nullptr);
    EXPECT_EQ(exhibitor->properties(), (QVariantMap{{QStringLiteral("ee_id"), 7701}, {QStringLiteral("enterprise_id"), 0},
                                                   {QStringLiteral("from_user_id"), 0}}));
}

// Role 2 leads to the hub with the exhibition's id, where role 4 leads to the exhibitor page with
// an ee_id.
TEST_F(OrgExhibitionsTest, HostedRowOpensTheHubAndAnUnknownRoleAsksNothing)
{
    auto *hosted = open<KIVDifferentRoleRelationExhTableViewController>(
        KIVDifferentRoleRelationExhTableViewController::kScreenName,
        {{QStringLiteral("operationFlag"), 2}, {QStringLiteral("enterpiseId"), 77}});
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("/app/pageExh")).size() == 1 && !hosted->isLoading(); }));
    EXPECT_EQ(hosted->title(), QStringLiteral("主办过的展会"));
    ASSERT_EQ(hosted->dataArray().size(), 2);
    hosted->tableView()->tapRow({0, 0});
    auto *hub = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->properties().value(QStringLiteral("exhibitionId")).toInt(), 111);

    // Role 3 has no list here: the page opens, but without a title.
    auto *unknown = open<KIVDifferentRoleRelationExhTableViewController>(
        KIVDifferentRoleRelationExhTableViewController::kScreenName,
        {{QStringLiteral("operationFlag"), 3}, {QStringLiteral("enterpiseId"), 77}});
    ASSERT_NE(unknown, nullptr);
    unknown->loadMoreData();
    QCoreApplication::processEvents();
    EXPECT_TRUE(unknown->title().isEmpty());
    // The one request is still that of the hosted list, so neither opening the unknown role nor
    // asking it for more has sent anything.
    EXPECT_EQ(requests(QStringLiteral("/app/pageExh")).size(), 1);
}
} // namespace
