// The drop-down filter menu: tabs, segments, lists and choices.
#include "UiTestSupport.h"
#include "ui/JEDropDownMenu.h"

namespace {

// Tab 0 "地区": two segments, a left list of provinces with cities on the right.
// Tab 1 "行业": one left list whose rows are final choices.
class Filters : public DropDownMenuDataSouce, public DropDownMenuDelegate
{
public:
    QStringList provinces{"北京", "广东"};
    // Entry i holds the cities of province i, so both lists must keep the same order and length.
    QList<QStringList> cities{{"朝阳", "海淀"}, {"广州", "深圳", "东莞"}};
    QStringList industries{"全部", "机械", "电子"};
    // Every callback is appended, so a test can check the number of choices as well as their
    // content.
    QList<JEIndexModel> leftChoices, rightChoices;

    int numberOfRowDropDownMenu(JEDropDownMenu *) override { return 2; }
    QString titleAtIndex(JEDropDownMenu *, int t) override { return t == 0 ? QStringLiteral("地区") : QStringLiteral("行业"); }
    int leftRowNumAtIndex(JEDropDownMenu *, const JEIndexModel &m) override
    {
        return m.titleIndex == 0 ? int(provinces.size()) : int(industries.size());
    }
    QString leftTitleAtIndex(JEDropDownMenu *, const JEIndexModel &m) override
    {
        return m.titleIndex == 0 ? provinces.value(m.leftIndex) : industries.value(m.leftIndex);
    }
    int rightRowNumAtIndex(JEDropDownMenu *, const JEIndexModel &m) override
    {
        // value() gives an empty list for a row outside the provinces, hence 0 rows instead of a
        // failed assertion. Tab 1 has 0 rows throughout, which keeps its right list hidden.
        return m.titleIndex == 0 ? int(cities.value(m.leftIndex).size()) : 0;
    }
    std::optional<QString> rightTitleAtIndex(JEDropDownMenu *, const JEIndexModel &m) override
    {
        return cities.value(m.leftIndex).value(m.rightIndex);
    }
    int segmentedForTitleIndex(int t) override { return t == 0 ? 2 : 1; }
    QString segmentedTitleIndex(int, int s) override { return s == 0 ? QStringLiteral("国内") : QStringLiteral("国外"); }
    // True only for tab 1, where a left row ends the choice and closes the menu.
    bool multipleOptionsAtTitleIndex(int t) override { return t == 1; }
    void didSelecedLeftRowAtIndex(JEDropDownMenu *, const JEIndexModel &m) override { leftChoices << m; }
    void didSelecedRightRowAtIndex(JEDropDownMenu *, const JEIndexModel &m) override { rightChoices << m; }
};

class DropDownMenuTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(320, 500);
        menu = new JEDropDownMenu(host.get());
        menu->setGeometry(0, 0, 320, 40);
        menu->setDataSouce(&filters);
        menu->setDelegate(&filters);
        // Comes after the source is set, since the tabs and their titles are read from it.
        menu->reloadData();
        host->show();
    }
    void TearDown() override
    {
        // Deletes the menu with its host while the filters it points to are still alive.
        host.reset();
        ManualClockTest::TearDown();
    }
    // Declared before the host: members are destroyed in reverse order, so the menu never outlives
    // its source and delegate.
    Filters filters;
    std::unique_ptr<QWidget> host;
    JEDropDownMenu *menu = nullptr;
};

TEST_F(DropDownMenuTest, TabsOpenSwitchAndClose)
{
    menu->titleCilck(0);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_TRUE(menu->segmentedControlShown());
    EXPECT_EQ(menu->segmentCount(), 2);
    EXPECT_TRUE(menu->rightListShown());
    menu->titleCilck(1); // another tab switches the content
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->openTitleIndex(), 1);
    EXPECT_FALSE(menu->segmentedControlShown()); // one segment: no control
    EXPECT_FALSE(menu->rightListShown());
    // Without a right list the left one takes the whole menu width.
    EXPECT_EQ(menu->leftTableView()->width(), 320);
    menu->titleCilck(1); // the open tab again closes
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(DropDownMenuTest, ChoicesReachTheDelegateAndRetitleTheTab)
{
    menu->titleCilck(1);
    // Section 0, row 2, which is the last industry; its name becomes the tab's title.
    menu->leftTableView()->tapRow({0, 2});
    ASSERT_EQ(filters.leftChoices.size(), 1);
    EXPECT_EQ(filters.leftChoices.first().leftIndex, 2);
    EXPECT_EQ(menu->titleAt(1), QStringLiteral("电子"));
    EXPECT_FALSE(menu->isOpen());

    menu->titleCilck(0);
    // The segment is picked before the rows, so that the choice made below is reported and stored
    // under segment 1.
    menu->segmentedClick(1);
    menu->chooseLeftRow(1); // not final: the cities show
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->rightTableView()->numberOfRows(0), 3);
    // Province 1 and city 1 lead to cities[1][1], the name expected as the new title of tab 0.
    menu->chooseRightRow(1);
    ASSERT_EQ(filters.rightChoices.size(), 1);
    const JEIndexModel m = filters.rightChoices.first();
    // In order: tab 0, segment 1, left row 1, right row 1. The final callback carries the whole
    // path, not just the last row.
    EXPECT_EQ((QList<int>{m.titleIndex, m.segmentedIndex, m.leftIndex, m.rightIndex}), (QList<int>{0, 1, 1, 1}));
    EXPECT_EQ(menu->titleAt(0), QStringLiteral("深圳"));
    EXPECT_EQ(menu->segmentedIndexInTitleIndex(0), 1);
    // A left row is remembered together with its segment, so the question has to name the segment
    // that was chosen.
    EXPECT_EQ(menu->leftIndexInTitleIndex(0, 1), 1);
    EXPECT_EQ(menu->leftIndexInTitleIndex(0, 0), -1); // not the tab's chosen segment
}

} // namespace
