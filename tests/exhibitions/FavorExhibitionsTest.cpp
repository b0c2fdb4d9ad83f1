// "关注的展会": the whole list asked for on every appearance, its rows, and what a refused
// reply leaves.
#include "QuickFilterTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

#include "core/net/HttpUtil.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "exhibitions/KIVFavorExhTableViewController.h"

namespace {
// Signs a user in for each test, so the pages below run with a session cookie and a raised login
// flag.
class FavorExhibitionsTest : public QuickFilterTest
{
protected:
    // The base set-up comes first because the session is opened on its backend. Cookie and flag
    // are both in place before a test opens a page.
    void SetUp() override
    {
        QuickFilterTest::SetUp();
        SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(1024));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }
    // The account object is shared by the whole process, so its flag is lowered again here, or
    // later tests would start signed in.
    void TearDown() override
    {
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        QuickFilterTest::TearDown();
    }

    // `sent` is the total number of list requests in the test so far, not the number of new ones.
    // The comparison is exact, so one request too many also makes this fail. Waiting for loading
    // to end as well keeps a test from reading rows before the reply is taken in.
    bool settled(KIVFavorExhTableViewController *page, int sent)
    {
        return waitUntil([&] { return requests(QStringLiteral("/app/listExhFavor")).size() == sent && !page->isLoading(); });
    }

    // Ids in row order, so the comparisons below check the order as well as the content.
    static QList<int> ids(const KIVFavorExhTableViewController *page)
    {
        QList<int> out;
        for (const Exhibition4List &e : page->dataArray())
            out << e.lId;
        return out;
    }
};

TEST_F(FavorExhibitionsTest, AsksOnEveryAppearanceAndDropsAnUnfollowedExhibition)
{
    auto *page = open<KIVFavorExhTableViewController>(QStringLiteral("favorExhibitions"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settled(page, 1));
    EXPECT_EQ(page->title(), QStringLiteral("关注的展会"));
    // The form is compared whole: a stamp of 0 and no other field.
    EXPECT_EQ(requests(QStringLiteral("/app/listExhFavor")).first().fields,
              (QMap<QString, QString>{{QStringLiteral("p.ts"), QStringLiteral("0")}}));
    EXPECT_EQ(ids(page), (QList<int>{104, 111, 112, 113}));

    // A fixed zone of UTC+8 keeps the date texts independent of the machine. Rows built earlier
    // may carry the old zone, hence the reload before the cell is read.
    page->setTimeZone(QTimeZone(8 * 3600));
    page->tableView()->reloadData();
    auto *cell = dynamic_cast<KIVExhibitionTableViewCell *>(page->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // Just the shape of the date range is checked, not its days.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^时间: \\d{4}\\.\\d{2}\\.\\d{2} ~ \\d{4}\\.\\d{2}\\.\\d{2}$"))
                    .match(cell->subtitleLabel01()->text())
                    .hasMatch())
        << cell->subtitleLabel01()->text().toStdString();
    window->grab().save(QDir::temp().filePath(QStringLiteral("favor_exhibitions.png")));

    // The hub of the first row; it unfollows there, and the page asks again on return.
    page->tableView()->tapRow({0, 0});
    auto *hub = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->properties().value(QStringLiteral("exhibitionId")).toInt(), 104);
    // The hub is a placeholder here, so the test sends the unfollow itself. It waits for the
    // answer before going back; otherwise the page could ask for its list before exhibition 104 is
    // gone from it.
    bool unfollowed = false;
    HttpUtil::sharedManager().favorExh({{QStringLiteral("p.id"), QStringLiteral("104")}, {QStringLiteral("p.int1"), 0}},
                                       [&](HttpOperation *, const QJsonObject &) { unfollowed = true; });
    ASSERT_TRUE(waitUntil([&] { return unfollowed; }));
    nav->popViewController(false);
    ASSERT_TRUE(settled(page, 2));
    EXPECT_EQ(ids(page), (QList<int>{111, 112, 113}));
}

TEST_F(FavorExhibitionsTest, AnyStatusOpensTheHubAndARefusedReplyKeepsTheRows)
{
    backend.registerAction(QStringLiteral("/app/listExhFavor"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::ok(QJsonArray{QJsonObject{{QStringLiteral("id"), 140}, {QStringLiteral("name"), QStringLiteral("展会140")},
                                                       {QStringLiteral("status"), 9}}});
    });
    auto *page = open<KIVFavorExhTableViewController>(KIVFavorExhTableViewController::kScreenName);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settled(page, 1));
    ASSERT_EQ(ids(page), QList<int>{140});

    // Registering the path again puts the refusal in place of the one-row reply.
    backend.registerAction(QStringLiteral("/app/listExhFavor"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(5, QStringLiteral("稍后再试"));
    });
    // Asked directly, without leaving the page, which makes this the second request.
    page->netRequestListExhFavor();
    ASSERT_TRUE(settled(page, 2));
    EXPECT_EQ(ids(page), QList<int>{140});
    EXPECT_TRUE(alerts->messages().join(QLatin1Char('\n')).contains(QStringLiteral("稍后再试")));

    // The row kept after the refusal still opens its hub, with the id from the first reply.
    page->tableView()->tapRow({0, 0});
    auto *hub = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->properties().value(QStringLiteral("exhibitionId")).toInt(), 140);
}
} // namespace
