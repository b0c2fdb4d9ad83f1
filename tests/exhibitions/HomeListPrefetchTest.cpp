// The first pages of the home's three lists asked for at launch: the lists take those replies
// instead of asking again, once only, and only for the very same request.
#include "ExhibitionHomeTestSupport.h"

#include "exhibitions/HomeListPrefetch.h"
#include "exhibitions/KIVExhTableViewController.h"
#include "support/RequestWaits.h"

namespace {

struct PrefetchCase
{
    const char *name;
    bool repliesFirst; // the replies are in before the home is built
};

} // namespace

TEST_F(ExhibitionHomeTest, ListsTakeThePagesAskedForAtLaunchOnce)
{
    for (const PrefetchCase c : {PrefetchCase{"home built while the requests travel", false},
                                 PrefetchCase{"replies in before the home", true}}) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        HomeListPrefetch::start();
        if (c.repliesFirst) {
            ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == 3; }));
            ASSERT_TRUE(waitForReplies()); // the replies are read
        }
        openHome(false);
        // The three requests of the launch are all: no list asked again.
        ASSERT_EQ(searchRequests().size(), 3);
        for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()}) {
            ASSERT_EQ(list->dataArray().size(), 5);
            for (const Exhibition4List &row : list->dataArray())
                EXPECT_EQ(row.status, list->operationFlag());
            EXPECT_EQ(list->pageIndex(), 1);
        }
        // A later refresh is the list's own request.
        home->vc1()->tableView()->beginRefreshing();
        ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == 4 && listsIdle(); }));
        window.reset();
        HomeListPrefetch::clear();
    }
}

TEST_F(ExhibitionHomeTest, ListsWithOtherFiltersSendTheirOwnRequests)
{
    HomeListPrefetch::start();
    ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == 3; }));
    // The region was saved after the launch's requests left: they no longer fit the lists.
    UserDefaults::standard().setValue(QStringLiteral("checkedCities"), QVariantList{QStringLiteral("2"), QStringLiteral("北京")});
    openHome(false);
    ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == 6 && listsIdle(); }));
    for (const auto &seen : searchRequests().mid(3))
        EXPECT_EQ(queryOf(seen).value(QStringLiteral("city_id")).toInt(), 2);
    for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
        for (const Exhibition4List &row : list->dataArray())
            EXPECT_EQ(row.city, QStringLiteral("北京"));
    HomeListPrefetch::clear();
}
