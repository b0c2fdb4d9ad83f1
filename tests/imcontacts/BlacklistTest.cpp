// The blacklist: names by pinyin letter, and unblocking by swipe.
#include "ImContactsFixture.h"

#include "chat/BaseTableViewCell.h"
#include "imcontacts/BlackListViewController.h"
#include "imcontacts/BlacklistSections.h"
#include "platform/widgets/ImageView.h"

// Checks how blocked names are grouped by pinyin letter, first on the plain sorting type and then
// on the screen that shows it. The screen tests block users through the IM client, open the list
// and wait for its refresh, then compare rows, headers and index. Unblocking goes through the
// table's delete confirmation and ends either in a removed row or in a hint. Sections are looked
// up by letter, not by a fixed number, because which letters are shown changes with the names.
TEST(BlacklistSectionsTest, NamesGoUnderTheirPinyinLetter)
{
    const BlacklistSections s = BlacklistSections::sort({QStringLiteral("zhang"), QStringLiteral("Li"),
                                                         QStringLiteral("李四"), QStringLiteral("9lives")});
    EXPECT_EQ(s.indexTitles(), (QStringList{"L", "Z", "#"}));
    EXPECT_EQ(s.sections[s.sectionOfTitle(QStringLiteral("Z"))], QStringList{"zhang"});
    EXPECT_EQ(s.sections[s.sectionOfTitle(QStringLiteral("L"))], (QStringList{"Li", "李四"}));
    EXPECT_EQ(s.sections[s.sectionOfTitle(QStringLiteral("#"))], QStringList{"9lives"});

    // Works on a copy, so removing a name here leaves s as sorted.
    BlacklistSections removed = s;
    EXPECT_TRUE(removed.remove(QStringLiteral("zhang")));
    EXPECT_FALSE(removed.remove(QStringLiteral("zhang")));
    // With its last name gone, Z leaves the index as well; "#" stays behind the letters.
    EXPECT_EQ(removed.indexTitles(), (QStringList{"L", "#"}));
    EXPECT_TRUE(BlacklistSections::sort({}).isEmpty());
    EXPECT_TRUE(BlacklistSections::sort({}).indexTitles().isEmpty());
}

class BlacklistScreenTest : public ImContactsFixture
{
protected:
    // The user is registered first, so that there is an account to block. The tests block before
    // opening the list, as its content is loaded on opening.
    void block(const QString &name)
    {
        world.service->registerUser(name, QStringLiteral("pw"));
        ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { app->blockBuddy(name, 0, done); }));
    }
    // Returns only after the refresh has ended, so row and header counts describe the loaded list.
    BlackListViewController *openList()
    {
        auto *list = open<BlackListViewController>(QStringLiteral("BlackListViewController"));
        EXPECT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }));
        drainEvents();
        return list;
    }
    static int rowCount(TableView *table)
    {
        int rows = 0;
        for (int s = 0; s < table->numberOfSections(); ++s)
            rows += table->numberOfRows(s);
        return rows;
    }
    // Counts only headers with a height, so a section drawn without one does not count as visible.
    static int headerCount(TableView *table)
    {
        int headers = 0;
        for (int s = 0; s < table->numberOfSections(); ++s)
            headers += table->rectForHeader(s).height() > 0 ? 1 : 0;
        return headers;
    }
};

TEST_F(BlacklistScreenTest, BlockedNamesShowUnderTheirLetters)
{
    block(QStringLiteral("zhang"));
    block(QStringLiteral("Li"));
    auto *list = openList();
    EXPECT_EQ(list->title(), tr("friend.black"));
    TableView *table = list->tableView();
    EXPECT_EQ(table->sectionIndexTitles(), (QStringList{"L", "Z"}));
    EXPECT_EQ(rowCount(table), 2);
    EXPECT_EQ(headerCount(table), 2);
    const int l = list->dataSource().sectionOfTitle(QStringLiteral("L"));
    EXPECT_EQ(table->rectForHeader(l).height(), 22);
    EXPECT_EQ(table->rectForRow({l, 0}).height(), 50);
    // The row is scrolled into view before its cell is asked for.
    table->scrollToRow({l, 0});
    auto *cell = dynamic_cast<BaseTableViewCell *>(table->cellForRow({l, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("Li"));
    EXPECT_EQ(cell->username(), QStringLiteral("Li"));
    // The 42-high picture leaves 4 above and below in the 50-high row; the text starts at 10 + 42
    // + 10 = 62.
    EXPECT_EQ(cell->imageView()->geometry(), QRect(10, 4, 42, 42));
    EXPECT_EQ(cell->textLabel()->x(), 62);
}

TEST_F(BlacklistScreenTest, EmptyListShowsNoRowsHeadersOrIndex)
{
    auto *list = openList();
    EXPECT_EQ(rowCount(list->tableView()), 0);
    EXPECT_EQ(headerCount(list->tableView()), 0);
    EXPECT_TRUE(list->tableView()->sectionIndexTitles().isEmpty());
}

TEST_F(BlacklistScreenTest, UnblockRemovesTheRowAndAFailureKeepsIt)
{
    block(QStringLiteral("zhang"));
    block(QStringLiteral("Li"));
    auto *list = openList();
    TableView *table = list->tableView();
    const int z = list->dataSource().sectionOfTitle(QStringLiteral("Z"));
    table->scrollToRow({z, 0});
    // Deleting takes two steps: the confirmation is shown for the row, then confirmed. The row
    // goes later, hence the wait.
    ASSERT_TRUE(table->showDeleteConfirmation({z, 0}));
    table->confirmDelete();
    ASSERT_TRUE(waitUntil([&] { return rowCount(table) == 1; }));
    EXPECT_EQ(table->sectionIndexTitles(), QStringList{"L"});
    // The client's own blacklist must shrink too, not just the rows on screen.
    EXPECT_EQ(app->blockedList(), QStringList{"Li"});

    // The service refuses while the client is logged off: the name stays.
    ASSERT_FALSE(ImWorld::logoff(*app));
    // Looked up anew, since removing zhang may have changed the sections.
    const int l = list->dataSource().sectionOfTitle(QStringLiteral("L"));
    ASSERT_TRUE(table->showDeleteConfirmation({l, 0}));
    table->confirmDelete();
    // The hint must carry the service's own reason. Waiting for it also ensures the failure has
    // arrived before the row is checked.
    ASSERT_TRUE(waitForHint(ImError(ImErrorCode::UserNotLoggedIn).description));
    EXPECT_EQ(rowCount(table), 1);
    EXPECT_EQ(table->sectionIndexTitles(), QStringList{"L"});
}
