// The home's search button opens the quick filter; its save refreshes the home's lists
// with the chosen region.
#include "ExhibitionHomeTestSupport.h"

#include <QLabel>
#include <QPushButton>

#include "exhibitions/ExhFilterChoice.h"
#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"

TEST_F(ExhibitionHomeTest, SavingTheQuickFilterRefreshesTheListsWithTheChosenRegion)
{
    ExhibitionScreens::registerScreens();
    openHome(false);
    home->searchExhibition();
    auto *filter = dynamic_cast<KIVFilterAndSearchExhibitionViewController *>(nav->topViewController());
    ASSERT_NE(filter, nullptr);
    QCoreApplication::processEvents();

    // As a tap on 北京 in the region picker leaves it.
    ExhFilterChoice::store(ExhFilterChoice::Kind::Regions, {QStringLiteral("2"), QStringLiteral("北京"), QStringLiteral("110000")});
    const int before = int(searchRequests().size());
    ASSERT_NE(filter->saveButton(), nullptr);
    filter->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == home; }));
    ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == before + 3 && listsIdle(); }));
    for (const auto &seen : searchRequests().mid(before)) {
        EXPECT_EQ(queryOf(seen).value(QStringLiteral("city_id")).toInt(), 2);
        EXPECT_EQ(queryOf(seen).value(QStringLiteral("type_id")).toInt(), -1);
    }
    for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
        for (const Exhibition4List &row : list->dataArray())
            EXPECT_EQ(row.city, QStringLiteral("北京"));
}
