// The quick filter page and its region and industry pickers against the sample back end:
// defaults, the option sync, the letter index, choosing in the list and in the search.
#include "QuickFilterTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/model/Records.h"
#include "core/store/SyncTimeStamps.h"
#include "core/util/RealtimeSearchUtil.h"
#include "exhibitions/ExhFilterChoice.h"
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"
#include "exhibitions/KIVFilterExhibitionViewController.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/SmallViews.h"

namespace {
using Kind = ExhFilterChoice::Kind;
using Option = ExhFilterOptionList::Option;

// Adds the steps the picker tests share: opening the filter, going on to a picker by its row (0
// for regions, 1 for industries), finding an option in the table and running a search.
class QuickFilterPickerTest : public QuickFilterTest
{
protected:
    KIVFilterAndSearchExhibitionViewController *openFilter()
    {
        return open<KIVFilterAndSearchExhibitionViewController>(KIVFilterAndSearchExhibitionViewController::kScreenName);
    }

    // Taps a row of the quick filter and waits for the picker's options.
    KIVFilterExhibitionViewController *openPicker(KIVFilterAndSearchExhibitionViewController *filter, int row)
    {
        // Counted before the tap, so the helper also works for a second picker within one test: it
        // waits for one request more than there were.
        const int before = int(requests(QStringLiteral("/app/getExhQueryOption")).size());
        filter->tableView()->tapRow({0, row});
        KIVFilterExhibitionViewController *picker = nullptr;
        EXPECT_TRUE(waitForTop(&picker));
        EXPECT_TRUE(waitUntil([&] {
            return requests(QStringLiteral("/app/getExhQueryOption")).size() == before + 1 && !picker->options()->dataSource().isEmpty();
        }));
        // The reply has been taken once the stamp or the alert is there.
        QCoreApplication::processEvents();
        return picker;
    }

    // Where an option is listed in the picker's table.
    static std::optional<IndexPath> rowOf(KIVFilterExhibitionViewController *picker, const QString &name)
    {
        // Section 0 of the table holds the 全部 row, so the option groups start at section 1: the
        // option at sections[0][2] is found at {1, 2}. The first match by name wins, so this
        // cannot tell apart two cities of the same name.
        const auto &sections = picker->options()->sections();
        for (int s = 0; s < sections.size(); ++s)
            for (int r = 0; r < sections[s].size(); ++r)
                if (sections[s][r].name == name)
                    return IndexPath{s + 1, r};
        return std::nullopt;
    }

    // Types the text as a user would and returns the names found, in the order of the results. The
    // order of steps matters: the search must be active before the text is set, the search work
    // must be finished, and the events must then be run before the results are read.
    static QStringList searchFor(KIVFilterExhibitionViewController *picker, const QString &text)
    {
        IMSearchDisplayController *search = picker->searchController();
        // Choosing a result ends the search, so a later call in the same test may have to start it
        // again.
        if (!search->isActive())
            search->setActive(true);
        picker->searchBar()->setText(text);
        RealtimeSearchUtil::currentUtil().waitForDone();
        QCoreApplication::processEvents();
        QStringList names;
        for (const Option &o : picker->searchResults())
            names << o.name;
        return names;
    }
};

// Merely opening the page stores both defaults. Their id is -1 in both cases, but the name
// differs: 全国 for the regions, 全部 for the industries.
TEST_F(QuickFilterPickerTest, FirstOpeningStoresAndShowsTheDefaults)
{
    KIVFilterAndSearchExhibitionViewController *filter = openFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->title(), QStringLiteral("快速筛选"));
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), (QStringList{QStringLiteral("-1"), QStringLiteral("全国")}));
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Industries), (QStringList{QStringLiteral("-1"), QStringLiteral("全部")}));
    EXPECT_EQ(labelTexts(filter->tableView()->cellForRow({0, 0})), (QStringList{QStringLiteral("选择地区"), QStringLiteral("全国")}));
    EXPECT_EQ(labelTexts(filter->tableView()->cellForRow({0, 1})), (QStringList{QStringLiteral("选择行业"), QStringLiteral("全部")}));
    ASSERT_NE(filter->searchButton(), nullptr);
    EXPECT_EQ(filter->searchButton()->text(), QStringLiteral("搜  索"));
    // The save button lies below the search button.
    ASSERT_NE(filter->saveButton(), nullptr);
    EXPECT_EQ(filter->saveButton()->text(), QStringLiteral("保存筛选条件"));
    EXPECT_GT(filter->saveButton()->y(), filter->searchButton()->y() + filter->searchButton()->height());
}

// Visits the picker three times: first without a stamp, then with the stamp of the first reply,
// and last with a reply that is refused. Each visit builds on what the one before has stored, so
// the order cannot be changed.
TEST_F(QuickFilterPickerTest, RegionPickerSyncsTheOptionsAndStoresTheTappedCity)
{
    KIVFilterAndSearchExhibitionViewController *filter = openFilter();
    KIVFilterExhibitionViewController *picker = openPicker(filter, 0);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("地区"));
    // Nothing has been synced yet, so the stamp sent is 0, which asks for the options from the
    // start.
    EXPECT_EQ(requests(QStringLiteral("/app/getExhQueryOption")).first().fields.value(QStringLiteral("p.q.ts")), QStringLiteral("0"));
    const qint64 firstTs = backend.fixture(QStringLiteral("filter_options"))[QStringLiteral("ts")].toInteger();
    ASSERT_TRUE(waitUntil([&] { return SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption) == firstTs; }));

    // The stored default has the id -1, which is why the 全部 row carries the check mark.
    auto *all = dynamic_cast<KIVCheckTableViewCell *>(picker->tableView()->cellForRow({0, 0}));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->textLabel()->text(), QStringLiteral("全部"));
    EXPECT_TRUE(all->isChecked());

    // Every city is in the table and in the list, under its pinyin letter.
    const qsizetype cities = backend.fixture(QStringLiteral("filter_options"))[QStringLiteral("cities")].toArray().size();
    ASSERT_GE(cities, 120);
    EXPECT_EQ(TableStore::shared().count<CityBean>(), cities);
    EXPECT_EQ(picker->options()->dataSource().size(), cities);
    // One section for the 全部 row and 28 for the groups of cities.
    EXPECT_EQ(picker->tableView()->numberOfSections(), 1 + 28);
    const QStringList index = picker->tableView()->sectionIndexTitles();
    EXPECT_TRUE(index.contains(QStringLiteral("S")) && index.contains(QStringLiteral("H")) && index.contains(QStringLiteral("B")));
    EXPECT_FALSE(index.contains(QStringLiteral("V"))) << "letters without cities are not in the index";
    const std::optional<IndexPath> shanghai = rowOf(picker, QStringLiteral("上海"));
    ASSERT_TRUE(shanghai.has_value());
    // The titles belong to the groups alone, so the table's section is one ahead of its title.
    EXPECT_EQ(picker->options()->sectionTitles().at(shanghai->section - 1), QStringLiteral("S"));
    // The tap takes a position in the index, not a section number; the table must then stand with
    // the header of Shanghai's section at the top.
    picker->tableView()->tapSectionIndex(int(index.indexOf(QStringLiteral("S"))));
    EXPECT_EQ(picker->tableView()->contentOffset(), picker->tableView()->rectForHeader(shanghai->section).top());

    picker->tableView()->scrollToRow(*shanghai);
    picker->tableView()->tapRow(*shanghai);
    // A tap in the list stores id, name and code, while a tap in the search results stores no
    // code.
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), (QStringList{QStringLiteral("1"), QStringLiteral("上海"), QStringLiteral("310000")}));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == filter; }));
    EXPECT_EQ(labelTexts(filter->tableView()->cellForRow({0, 0})), (QStringList{QStringLiteral("选择地区"), QStringLiteral("上海")}));

    // The next visit sends the stamp as text, the list is there before the reply, and the
    // tables are rebuilt from the current lists.
    const QJsonObject renamed = backend.fixture(QStringLiteral("filter_options"))[QStringLiteral("renamedLater")].toObject();
    const int renamedId = renamed.value(QStringLiteral("id")).toInt();
    // Taps the row directly instead of using openPicker, which waits for the request and would
    // hide whether the list was there before it.
    filter->tableView()->tapRow({0, 0});
    ASSERT_TRUE(waitForTop(&picker));
    EXPECT_EQ(picker->options()->dataSource().size(), cities);
    const IndexPath chosenRow = *rowOf(picker, QStringLiteral("上海"));
    picker->tableView()->scrollToRow(chosenRow);
    auto *chosen = dynamic_cast<KIVCheckTableViewCell *>(picker->tableView()->cellForRow(chosenRow));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isChecked());
    ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("/app/getExhQueryOption")).size() == 2; }));
    EXPECT_EQ(requests(QStringLiteral("/app/getExhQueryOption")).last().fields.value(QStringLiteral("p.q.ts")), QString::number(firstTs));
    const qint64 laterTs = backend.fixture(QStringLiteral("filter_options"))[QStringLiteral("laterTs")].toInteger();
    ASSERT_TRUE(waitUntil([&] { return SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption) == laterTs; }));
    QString storedName;
    // Looked up by id because the later reply changes this city's name. With the count unchanged
    // afterwards, the new name has replaced the old one and not been added beside it.
    for (const CityBean &city : TableStore::shared().search<CityBean>())
        if (city.lId == renamedId)
            storedName = city.name;
    EXPECT_EQ(storedName, renamed.value(QStringLiteral("name")).toString());
    EXPECT_TRUE(rowOf(picker, renamed.value(QStringLiteral("name")).toString()).has_value());
    EXPECT_EQ(TableStore::shared().count<CityBean>(), cities);

    // A refused reply leaves the stamp and the list.
    nav->popViewController(false);
    // Replaces the action before the tap, since opening the picker sends the request.
    backend.registerAction(QStringLiteral("/app/getExhQueryOption"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(105001, QStringLiteral("暂时无法获取"));
    });
    filter->tableView()->tapRow({0, 0});
    ASSERT_TRUE(waitForTop(&picker));
    // The alert shows that the refusal has been handled; checked earlier, the stamp would be
    // unchanged in any case.
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().contains(QStringLiteral("暂时无法获取")); }));
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption), laterTs);
    EXPECT_EQ(picker->options()->dataSource().size(), cities);
}

// The search differs from the list in two ways: the stored choice has two parts, id and name, and
// the picker stays on top with its search closed and the text emptied.
TEST_F(QuickFilterPickerTest, ChoosingASearchResultStoresItWithoutCodeAndStays)
{
    KIVFilterExhibitionViewController *picker = openPicker(openFilter(), 0);
    ASSERT_NE(picker, nullptr);

    EXPECT_EQ(searchFor(picker, QStringLiteral("杭")), QStringList{QStringLiteral("杭州")});
    TableView *results = picker->searchController()->searchResultsTableView();
    ASSERT_EQ(results->numberOfRows(0), 1);
    results->tapRow({0, 0});
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), (QStringList{QStringLiteral("6"), QStringLiteral("杭州")}));
    EXPECT_EQ(nav->topViewController(), picker);
    EXPECT_FALSE(picker->searchController()->isActive());
    EXPECT_TRUE(picker->searchBar()->text().isEmpty());
    // The search has its own table, so the check mark is looked for in the picker's main table,
    // which must follow the choice as well.
    const IndexPath hangzhouRow = *rowOf(picker, QStringLiteral("杭州"));
    picker->tableView()->scrollToRow(hangzhouRow);
    auto *hangzhou = dynamic_cast<KIVCheckTableViewCell *>(picker->tableView()->cellForRow(hangzhouRow));
    ASSERT_NE(hangzhou, nullptr);
    EXPECT_TRUE(hangzhou->isChecked());

    // Two cities of one name: each listed once, and the tapped one is checked.
    const QStringList twins = searchFor(picker, QStringLiteral("朝阳"));
    EXPECT_EQ(twins, (QStringList{QStringLiteral("朝阳"), QStringLiteral("朝阳")}));
    ASSERT_EQ(picker->searchResults().size(), 2);
    EXPECT_NE(picker->searchResults().at(0).lId, picker->searchResults().at(1).lId);
    // The names are equal, so the id alone tells which of the two was stored. The second one is
    // tapped because a lookup by name that stops at the first match would pass with the first.
    const int second = picker->searchResults().at(1).lId;
    results->tapRow({0, 1});
    EXPECT_EQ(ExhFilterChoice::storedId(Kind::Regions), second);
    // The same search again, to fill the results anew after the tap; the two cities are expected
    // in the same order as before.
    searchFor(picker, QStringLiteral("朝阳"));
    auto *checked = dynamic_cast<KIVCheckTableViewCell *>(results->cellForRow({0, 1}));
    auto *other = dynamic_cast<KIVCheckTableViewCell *>(results->cellForRow({0, 0}));
    ASSERT_TRUE(checked && other);
    EXPECT_TRUE(checked->isChecked());
    EXPECT_FALSE(other->isChecked());
}

// Industries are not grouped by letter: all types stand in one section below the 全部 row, and there
// is no index at the side.
TEST_F(QuickFilterPickerTest, IndustryPickerListsTheTypesAndStoresTheTappedOne)
{
    KIVFilterAndSearchExhibitionViewController *filter = openFilter();
    KIVFilterExhibitionViewController *picker = openPicker(filter, 1);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("行业"));
    EXPECT_EQ(picker->tableView()->numberOfSections(), 2);
    // The two types that share a parent are both listed.
    EXPECT_EQ(picker->tableView()->numberOfRows(1), 8);
    EXPECT_TRUE(picker->tableView()->sectionIndexTitles().isEmpty());
    auto *car = dynamic_cast<KIVCheckTableViewCell *>(picker->tableView()->cellForRow({1, 1}));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->textLabel()->text(), QStringLiteral("汽车"));
    picker->tableView()->tapRow({1, 1});
    // An industry is stored as id and name, without the code that a region tapped in the list has.
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Industries), (QStringList{QStringLiteral("2"), QStringLiteral("汽车")}));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == filter; }));
    EXPECT_EQ(labelTexts(filter->tableView()->cellForRow({0, 1})).last(), QStringLiteral("汽车"));

    // "全部" in the list reads "全部", not the default "全国".
    picker = openPicker(filter, 0);
    picker->tableView()->tapRow({0, 0});
    // The id is the same -1 as for the default, so the name is what tells a choice made by the
    // user from the default.
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), (QStringList{QStringLiteral("-1"), QStringLiteral("全部")}));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == filter; }));
    EXPECT_EQ(labelTexts(filter->tableView()->cellForRow({0, 0})).last(), QStringLiteral("全部"));
}

// The opener hands in its callback as a property of the screen, and saving works with or without
// one.
TEST_F(QuickFilterPickerTest, SaveTellsTheOpenerAndGoesBack)
{
    int saved = 0;
    auto *filter = open<KIVFilterAndSearchExhibitionViewController>(
        KIVFilterAndSearchExhibitionViewController::kScreenName,
        {{QStringLiteral("onSaved"), ScreenRegistry::callback([&saved] { ++saved; })}});
    ASSERT_NE(filter, nullptr);
    filter->saveButton()->click();
    // Read without waiting: the callback has to run within the click itself, while going back may
    // take longer.
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));

    // Without a listener it only goes back.
    filter = openFilter();
    filter->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
    // The count stays at 1, so the second page has not picked up the callback given to the first.
    EXPECT_EQ(saved, 1);
}
} // namespace
