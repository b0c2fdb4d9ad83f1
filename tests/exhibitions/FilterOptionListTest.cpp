// The region and industry options without widgets: what the tables keep after each sync,
// the stamp, the letter sections, the choice each tap stores and the search results.
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "core/model/Records.h"
#include "core/store/SyncTimeStamps.h"
#include "core/store/TableStore.h"
#include "exhibitions/ExhFilterChoice.h"
#include "exhibitions/ExhFilterOptionList.h"
#include "platform/Alerts.h"
#include "platform/UserDefaults.h"
#include "support/TestUtil.h"

namespace {
using Kind = ExhFilterOptionList::Kind;
using Option = ExhFilterOptionList::Option;

// A null code leaves the key out of the object, while a code that is empty but not null is still
// written. Tests can thus tell a city without the field from one whose field is blank.
QJsonObject city(int id, const QString &name, const QString &code = QString())
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    if (!code.isNull())
        o.insert(QStringLiteral("code"), code);
    return o;
}

// Builds the two shapes of answer: code 0 carries both option lists under "data", any other code
// carries a "desc" and no data. The stamp is written in both, so a test can check whether a
// refused reply's stamp is ignored.
QJsonObject reply(const QJsonArray &cities, const QJsonArray &types, qint64 ts, int code = 0)
{
    QJsonObject r{{QStringLiteral("code"), code}, {QStringLiteral("ts"), ts}};
    if (code != 0)
        r.insert(QStringLiteral("desc"), QStringLiteral("选项暂不可用"));
    else
        r.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("cityList"), cities}, {QStringLiteral("typeList"), types}});
    return r;
}

QStringList names(const QList<Option> &options)
{
    QStringList out;
    for (const Option &o : options)
        out << o.name;
    return out;
}

// Gives each test its own defaults file, table directory and alert recorder. Stamps and choices
// live in the defaults and options in the tables, so nothing carries over from one test to the
// next.
class FilterOptionListTest : public ::testing::Test
{
protected:
    // The defaults file is switched before any list exists, so the first sync of a test finds no
    // stamp from an earlier one.
    void SetUp() override
    {
        UserDefaults::useFile(freshDefaultsFile());
        store = std::make_unique<TableStore>(dir.path());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
    }

    // Alerts keeps a process-wide presenter. Putting a new recorder there means alerts raised
    // after the test no longer land in this test's list.
    void TearDown() override { Alerts::install(std::make_shared<RecordingAlertPresenter>()); }

    // One sync as the picker runs it: form, then the reply.
    QVariant sync(ExhFilterOptionList &list, const QJsonObject &answer)
    {
        // The form is read before the reply is taken in, because an accepted reply changes the
        // stamp. The caller therefore gets the stamp that was sent, not the one just received.
        const QVariant sent = list.syncParams().value(QStringLiteral("p.q.ts"));
        list.takeSyncReply(answer);
        return sent;
    }

    // Declared before the store on purpose: members are destroyed in reverse order, so the store
    // is gone before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<TableStore> store;
    std::shared_ptr<RecordingAlertPresenter> alerts;
};

// Four syncs run on one list, and each depends on the stamp the previous one left: accepted with
// 1000, accepted with 2000, refused, then accepted but without data. The stamp goes 1000, 2000,
// 2000, 2000.
TEST_F(FilterOptionListTest, FirstSyncMergesLaterSyncsReplaceAndOnlyAcceptedStampsStay)
{
    // Left over in the table from before: the first sync keeps it.
    store->insert(CityBean{99, QStringLiteral("旧城"), QString(), 0});
    ExhFilterOptionList list(Kind::Regions, *store);

    // Both types name parent 10, so a table keyed by parent would hold one row instead of two.
    const QJsonArray types{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("pId"), 10}, {QStringLiteral("name"), QStringLiteral("工业")}},
                           QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("pId"), 10}, {QStringLiteral("name"), QStringLiteral("汽车")}}};
    EXPECT_EQ(sync(list, reply({city(1, QStringLiteral("上海"), QStringLiteral("310000")), city(76, QStringLiteral("襄樊"))}, types, 1000)),
              QVariant(0));
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption), 1000);
    // The left-over city 99 plus the new cities 1 and 76.
    EXPECT_EQ(store->count<CityBean>(), 3);
    // Two types under one parent are both kept.
    EXPECT_EQ(store->count<ExhibitionTypeBean>(), 2);

    // A later sync sends the stamp as text and rebuilds both tables from the reply; the
    // list shows the new name at once.
    EXPECT_EQ(sync(list, reply({city(1, QStringLiteral("上海"), QStringLiteral("310000")), city(76, QStringLiteral("襄阳"))}, {}, 2000)),
              QVariant(QStringLiteral("1000")));
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption), 2000);
    // City 99 was not in the second reply and is gone, unlike after the first sync; 1 and 76
    // remain.
    EXPECT_EQ(store->count<CityBean>(), 2);
    // An empty list in a later reply is an answer too: it clears the table.
    EXPECT_EQ(store->count<ExhibitionTypeBean>(), 0);
    EXPECT_TRUE(names(list.dataSource()).contains(QStringLiteral("襄阳")));
    EXPECT_FALSE(names(list.dataSource()).contains(QStringLiteral("襄樊")));

    // A refused reply: its "desc" is shown, and tables and stamp stay as they were.
    EXPECT_EQ(sync(list, reply({}, {}, 0, 105001)), QVariant(QStringLiteral("2000")));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("选项暂不可用")});
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption), 2000);
    EXPECT_EQ(store->count<CityBean>(), 2);

    // A reply without data keeps the stamp as well, so the next sync asks again.
    QJsonObject empty{{QStringLiteral("code"), 0}, {QStringLiteral("ts"), 3000}};
    sync(list, empty);
    // The 3000 of the reply is not taken over. Had it been stored, the next sync would tell the
    // server that options up to 3000 were already here.
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption), 2000);
    EXPECT_EQ(store->count<CityBean>(), 2);
}

// Follows 150 options through table, flat list, letter sections and search source, expecting the
// full number at each stage. A limit or a lost row anywhere on the way would show as a smaller
// count.
TEST_F(FilterOptionListTest, EveryRowIsStoredListedAndSearched)
{
    QJsonArray cities;
    for (int id = 1; id <= 150; ++id)
        cities.append(city(id, QStringLiteral("城%1").arg(id)));
    ExhFilterOptionList list(Kind::Regions, *store);
    sync(list, reply(cities, {}, 1));
    EXPECT_EQ(store->count<CityBean>(), 150);
    EXPECT_EQ(list.dataSource().size(), 150);
    // Counted across all the sections, because an option left out of them could never be tapped,
    // even though the flat list holds it.
    qsizetype listed = 0;
    for (const auto &section : list.sections())
        listed += section.size();
    EXPECT_EQ(listed, 150);
    EXPECT_EQ(list.searchSource().size(), 150);

    // Stored options show before any sync.
    ExhFilterOptionList reopened(Kind::Regions, *store);
    // A second list on the same store reads the tables alone; it is given no reply.
    reopened.loadLocalData();
    EXPECT_EQ(reopened.dataSource().size(), 150);
}

// Works on plain options passed to a static function, so neither tables nor a sync are involved.
// Of the ten options, one falls under B, three under S, one under M, two under C and two under
// "#". That makes nine; the tenth, id 7 with its null name, is left out.
TEST_F(FilterOptionListTest, RegionsFallIntoPinyinLetterSections)
{
    const QList<Option> options{{1, QStringLiteral("上海"), {}, 0},   {2, QStringLiteral("北京"), {}, 0},
                                {3, QStringLiteral("深圳"), {}, 0},   {4, QStringLiteral("沈阳"), {}, 0},
                                {5, QStringLiteral("Macau"), {}, 0},  {6, QStringLiteral("3D城"), {}, 0},
                                {7, QString(), {}, 0},               {8, QStringLiteral("朝阳"), {}, 0},
                                {9, QStringLiteral("朝阳"), {}, 0},  {10, QStringLiteral(""), {}, 0}};
    QStringList titles;
    const QList<QList<Option>> sections = ExhFilterOptionList::sortDataArray(options, &titles);
    // The letters A to Z and "#" make 27 titles.
    ASSERT_EQ(titles.size(), 27);
    EXPECT_EQ(titles.first(), QStringLiteral("A"));
    EXPECT_EQ(titles.last(), QStringLiteral("#"));
    // There is one section more than there are titles, and it is empty. Code that walks the
    // sections must not look up a title for the last index.
    ASSERT_EQ(sections.size(), 28);
    EXPECT_TRUE(sections.last().isEmpty());

    // Finds the section by the position of its title, so titles and sections have to run in
    // parallel. The letter must be among the titles: for an unknown one indexOf gives -1, which is
    // no valid index.
    auto section = [&](const QString &letter) { return names(sections.at(titles.indexOf(letter))); };
    EXPECT_EQ(section(QStringLiteral("B")), QStringList{QStringLiteral("北京")});
    // SHANGHAI < SHENYANG < SHENZHEN.
    EXPECT_EQ(section(QStringLiteral("S")), (QStringList{QStringLiteral("上海"), QStringLiteral("沈阳"), QStringLiteral("深圳")}));
    EXPECT_EQ(section(QStringLiteral("M")), QStringList{QStringLiteral("Macau")});
    // Both cities of one name are listed.
    EXPECT_EQ(section(QStringLiteral("C")), (QStringList{QStringLiteral("朝阳"), QStringLiteral("朝阳")}));
    // A name that does not start with a letter, and an empty one, go under "#"; a missing
    // name is in no section.
    EXPECT_EQ(section(QStringLiteral("#")).size(), 2);
    EXPECT_TRUE(section(QStringLiteral("#")).contains(QStringLiteral("3D城")));
}

// Runs the three ways to choose a region one after another on the same list. Each case starts from
// the choice the previous one stored, so the checks also show that the old mark goes away.
TEST_F(FilterOptionListTest, EachTapStoresItsChoice)
{
    ExhFilterOptionList regions(Kind::Regions, *store);
    sync(regions, reply({city(1, QStringLiteral("上海"), QStringLiteral("310000")), city(6, QStringLiteral("杭州"), QStringLiteral("330100")),
                         city(130, QStringLiteral("雄安"), QStringLiteral(""))},
                        {}, 1));
    EXPECT_EQ(regions.allOption().isChecked, 1) << "nothing stored means all";

    // `tap` is a function so that the choice is made inside the loop, in order, and not while the
    // table is built. `stored` is the whole list expected afterwards: id, name and, in one case,
    // the code.
    struct Case
    {
        const char *what;
        std::function<void()> tap;
        QStringList stored;
    };
    // Looks the row up by name because its position depends on the letter sorting. The loop does
    // not stop at a match, so names passed here should be unique in the list.
    auto tapInList = [&](const QString &name) {
        for (int si = 0; si < regions.sections().size(); ++si)
            for (int r = 0; r < regions.sections()[si].size(); ++r)
                if (regions.sections()[si][r].name == name)
                    regions.chooseInList(si, r);
    };
    // Returns a default option if the name is not listed.
    auto option = [&](const QString &name) {
        for (const Option &o : regions.dataSource())
            if (o.name == name)
                return o;
        return Option{};
    };
    // The code is stored just for a tap in the list on a city that has one. 雄安 has a blank code
    // and gives two entries, and so does 杭州 from the search, although its code is 330100. Choosing
    // all stores id -1 in place of a city id.
    const Case cases[] = {
        {"list, with code", [&] { tapInList(QStringLiteral("上海")); }, {QStringLiteral("1"), QStringLiteral("上海"), QStringLiteral("310000")}},
        {"list, no code", [&] { tapInList(QStringLiteral("雄安")); }, {QStringLiteral("130"), QStringLiteral("雄安")}},
        {"search result", [&] { regions.chooseInSearch(option(QStringLiteral("杭州"))); }, {QStringLiteral("6"), QStringLiteral("杭州")}},
        {"all", [&] { regions.chooseAll(); }, {QStringLiteral("-1"), QStringLiteral("全部")}},
    };
    for (const Case &c : cases) {
        c.tap();
        EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), c.stored) << c.what;
        // Exactly the stored option shows the check.
        const int id = c.stored.first().toInt();
        // The "all" row is marked for id -1 alone, and since no city has that id, the loop below
        // then expects every city unmarked.
        EXPECT_EQ(regions.allOption().isChecked, id == -1 ? 1 : 0) << c.what;
        for (const Option &o : regions.dataSource())
            EXPECT_EQ(regions.isChosen(o), o.lId == id) << c.what << " " << o.name.toStdString();
    }

    ExhFilterOptionList industries(Kind::Industries, *store);
    // This option was never synced; a search choice is stored from the option passed in, without a
    // table row behind it.
    industries.chooseInSearch(Option{3, QStringLiteral("电子"), {}, 0});
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Industries), (QStringList{QStringLiteral("3"), QStringLiteral("电子")}));
    // Each kind has its own stored choice: picking an industry leaves the region at "all" from the
    // last case.
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions).first(), QStringLiteral("-1"));
}

// Cities 1 and 3 share a name, so a result traced back by name would give the same city twice. The
// differing ids show that each row leads to its own option.
TEST_F(FilterOptionListTest, SearchResultsListEachMatchingOptionOnce)
{
    ExhFilterOptionList regions(Kind::Regions, *store);
    sync(regions, reply({city(1, QStringLiteral("朝阳"), QStringLiteral("211300")), city(2, QStringLiteral("杭州")),
                         city(3, QStringLiteral("朝阳"), QStringLiteral("110105"))},
                        {}, 1));
    const QVariantList source = regions.searchSource();
    // The filter is done by the test, standing in for the search view: it picks rows by their
    // "name" and hands them back unchanged.
    QVariantList matches;
    for (const QVariant &row : source)
        if (row.toMap().value(QStringLiteral("name")).toString().contains(QStringLiteral("朝")))
            matches << row;
    const QList<Option> results = regions.searchResults(matches);
    ASSERT_EQ(results.size(), 2);
    EXPECT_NE(results.at(0).lId, results.at(1).lId);
    EXPECT_EQ(names(results), (QStringList{QStringLiteral("朝阳"), QStringLiteral("朝阳")}));
}

TEST_F(FilterOptionListTest, QuickFilterDefaultsNeverReplaceAChoice)
{
    ExhFilterChoice::storeDefaults();
    // The default for regions reads 全国, while choosing all in the list stores 全部. Both carry id
    // -1, so code that asks whether everything is chosen should compare the id and not the name.
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), (QStringList{QStringLiteral("-1"), QStringLiteral("全国")}));
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Industries), (QStringList{QStringLiteral("-1"), QStringLiteral("全部")}));

    // A name with a comma and quotes reads back as stored.
    const QStringList odd{QStringLiteral("7"), QStringLiteral("武汉, \"江城\"")};
    ExhFilterChoice::store(Kind::Regions, odd);
    // With a choice present this call changes nothing, which the two checks after it confirm.
    ExhFilterChoice::storeDefaults();
    UserDefaults::standard().synchronize();
    EXPECT_EQ(ExhFilterChoice::stored(Kind::Regions), odd);
    EXPECT_EQ(ExhFilterChoice::storedId(Kind::Regions), 7);

    // An empty array counts as missing; a text is no choice.
    UserDefaults::standard().setValue(ExhFilterChoice::kCheckedTypes, QVariantList{});
    UserDefaults::standard().setValue(ExhFilterChoice::kCheckedCities, QStringLiteral("5"));
    // The stored text "5" is not read as city 5; without a proper list the id is -1.
    EXPECT_EQ(ExhFilterChoice::storedId(Kind::Regions), -1);
    // Both unusable values now count as absent, so the defaults are written over them.
    ExhFilterChoice::storeDefaults();
    EXPECT_EQ(ExhFilterChoice::storedName(Kind::Industries), QStringLiteral("全部"));
    EXPECT_EQ(ExhFilterChoice::storedName(Kind::Regions), QStringLiteral("全国"));
}
} // namespace
