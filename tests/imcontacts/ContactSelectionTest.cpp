// The contact selection: every carded contact by pinyin letter, members ticked for good,
// the footer in pick order, and what reaches the delegate.
#include "GroupFixture.h"

#include <QLabel>

#include "core/util/RealtimeSearchUtil.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/IMRemarkImageView.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

// Opens the contact selection over contacts written to the local table and works it through row
// taps, search results and the done button. The tests add their contacts before openSelection,
// then use pathOf to turn a letter into a row. Ticks, footer and done count are views of one set
// of picks, so a change made in the list or in the search has to show in the others. What the done
// button hands over is read from the recording delegate.
class ContactSelectionTest : public GroupFixture
{
protected:
    // The blocked ids are the members already in the group: they start out ticked. The delegate is
    // passed as an object in the properties, so the screen calls this fixture's own instance.
    ContactSelectionViewController *openSelection(const QStringList &blocked = {})
    {
        auto *selection = open<ContactSelectionViewController>(
            QStringLiteral("ContactSelectionViewController"),
            {{QStringLiteral("blockSelectedUsernames"), blocked},
             {QStringLiteral("delegate"), ScreenRegistry::object(&delegate)}});
        drainEvents();
        return selection;
    }
    // The letter must have a section: indexOf gives -1 for an unknown one, and the path would then
    // point at no row.
    IndexPath pathOf(ContactSelectionViewController *selection, const QString &letter, int row = 0)
    {
        return {int(selection->sectionTitles().indexOf(letter)), row};
    }
    // findChildren does not promise an order from left to right, so the tiles are sorted by x to
    // read the names as the user sees them. The direct children are enough, as the tiles sit
    // straight in the strip.
    static QStringList footerNames(ContactSelectionViewController *selection)
    {
        QList<IMRemarkImageView *> tiles =
            selection->footerStrip()->findChildren<IMRemarkImageView *>(QString(), Qt::FindDirectChildrenOnly);
        std::sort(tiles.begin(), tiles.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        QStringList names;
        for (IMRemarkImageView *tile : tiles)
            names << tile->remarkLabel()->text();
        return names;
    }

    // Keeps the lists it receives in calls and answers with verdict; a false verdict leaves the
    // selection open.
    RecordingChooseDelegate delegate;
};

// Checks which contacts are listed and where. The 120 buyers also show that a long section is not
// cut short.
TEST_F(ContactSelectionTest, EveryContactWithACardIsListedUnderItsLetter)
{
    // The number is padded to three digits, so i = 7 gives "Buyer 007" with user id 3007.
    for (int i = 0; i < 120; ++i)
        addContact(i + 1, 3000 + i, QStringLiteral("Buyer %1").arg(i, 3, 10, QLatin1Char('0')));
    addContact(200, 2002, QStringLiteral("赵敏"));
    addContact(201, 2003, QStringLiteral("钱多多"));
    // 纸 belongs under Z like 赵, so the Z section's size of 1 below shows that a contact with user
    // id 0 is left out.
    addContact(202, 0, QStringLiteral("纸质名片"));
    addContact(203, 2004, QString()); // no card
    auto *selection = openSelection();
    EXPECT_EQ(selection->title(), tr("title.chooseContact"));
    const QList<QVariantList> &sections = selection->dataSource();
    // value() returns an empty list for an index of -1, so a missing letter fails the size check
    // instead of reading out of range.
    EXPECT_EQ(sections.value(selection->sectionTitles().indexOf(QStringLiteral("B"))).size(), 120);
    EXPECT_EQ(sections.value(selection->sectionTitles().indexOf(QStringLiteral("Z"))).size(), 1);
    EXPECT_EQ(sections.value(selection->sectionTitles().indexOf(QStringLiteral("Q"))).size(), 1);
    EXPECT_EQ(selection->tableView()->sectionIndexTitles(), (QStringList{"B", "Q", "Z"}));
    EXPECT_EQ(selection->doneButton()->text(), tr("ok"));
}

TEST_F(ContactSelectionTest, MembersStayTickedAndAreNotReturned)
{
    addContact(1, 2001, QStringLiteral("王小明"));
    addContact(2, 2002, QStringLiteral("赵敏"));
    addContact(3, 2003, QStringLiteral("钱多多"));
    // 1025 is blocked too but has no contact in the table. It gets no footer tile and does not
    // count: the count below is 3, not 4.
    auto *selection = openSelection({QStringLiteral("2001"), QStringLiteral("1025")});
    const IndexPath wang = pathOf(selection, QStringLiteral("W"));
    EXPECT_TRUE(selection->isPicked(wang));
    selection->tableView()->tapRow(wang); // un-tick: ticked again at once
    EXPECT_TRUE(selection->isPicked(wang));

    selection->tableView()->tapRow(pathOf(selection, QStringLiteral("Z")));
    selection->tableView()->tapRow(pathOf(selection, QStringLiteral("Q")));
    // The footer starts with the member and then follows the taps, Z before Q, although Q comes
    // first in the list.
    EXPECT_EQ(footerNames(selection), (QStringList{"王小明", "赵敏", "钱多多"}));
    EXPECT_EQ(selection->doneButton()->text(), tr("doneWithCount").arg(3));
    selection->tableView()->tapRow(pathOf(selection, QStringLiteral("Z")));
    EXPECT_EQ(footerNames(selection), (QStringList{"王小明", "钱多多"}));
    // Ticking 赵敏 again puts her behind 钱多多. That is why the delegate gets 2003 before 2002, and
    // the member 2001 is not in the list at all.
    selection->tableView()->tapRow(pathOf(selection, QStringLiteral("Z")));

    delegate.verdict = false;
    selection->doneButton()->click();
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_EQ(delegate.calls[0], (QVariantList{"2003", "2002"}));
    EXPECT_EQ(nav->topViewController(), selection); // a no keeps it open with its picks
    // The three are the member and the two picks, all still there after the refusal.
    EXPECT_EQ(selection->selectedContacts().size(), 3);
}

// An empty choice is a valid answer: the delegate is still called once, with an empty list, and
// its yes closes the screen.
TEST_F(ContactSelectionTest, DoneWithNothingPickedPassesAnEmptyListAndCloses)
{
    addContact(1, 2002, QStringLiteral("赵敏"));
    auto *selection = openSelection();
    QPointer<ContactSelectionViewController> guard(selection);
    selection->doneButton()->click();
    drainEvents();
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_TRUE(delegate.calls[0].isEmpty());
    EXPECT_EQ(nav->topViewController(), root.data());
}

TEST_F(ContactSelectionTest, SearchPicksTheSameContactAsTheList)
{
    addContact(1, 2001, QStringLiteral("王小明"));
    addContact(2, 2002, QStringLiteral("赵敏"));
    addContact(3, 2003, QString()); // no card: never found by a text
    auto *selection = openSelection({QStringLiteral("2001")});
    // The text starts a search that runs elsewhere: waitForDone lets it finish and drainEvents
    // delivers its results. Without both, the size returned could still be that of the search
    // before.
    auto search = [&](const QString &text) {
        selection->searchBar()->setText(text);
        RealtimeSearchUtil::currentUtil().waitForDone();
        drainEvents();
        return selection->searchController()->resultsSource().size();
    };
    EXPECT_EQ(search(QStringLiteral("敏")), 1);
    selection->toggleSearchResult(0);
    EXPECT_TRUE(selection->isPicked(pathOf(selection, QStringLiteral("Z"))));
    selection->tableView()->tapRow(pathOf(selection, QStringLiteral("Z"))); // off again in the list
    selection->tableView()->tapRow(pathOf(selection, QStringLiteral("Z")));
    EXPECT_EQ(footerNames(selection), (QStringList{"王小明", "赵敏"}));
    // No new search has run, so index 0 is still 赵敏. She was ticked again in the list, so this
    // toggle takes her off: the list and the results share the same picks.
    selection->toggleSearchResult(0);
    EXPECT_FALSE(selection->isPicked(pathOf(selection, QStringLiteral("Z"))));

    EXPECT_EQ(search(QStringLiteral("小明")), 1);
    selection->toggleSearchResult(0); // a member stays picked
    EXPECT_TRUE(selection->isPicked(pathOf(selection, QStringLiteral("W"))));
    EXPECT_EQ(footerNames(selection), QStringList{"王小明"});
    // 小 begins with x in pinyin, yet nothing is found: the search compares the written name, while
    // pinyin serves the section letters.
    EXPECT_EQ(search(QStringLiteral("x")), 0);
}

// The rectangles come from different widgets, so they are all mapped into the table's coordinates
// before being compared.
TEST_F(ContactSelectionTest, TicksAndNamesStayClearOfTheSectionIndex)
{
    addContact(1, 2001, QStringLiteral("王小明"));
    addContact(2, 2002, QStringLiteral("赵敏"));
    auto *selection = openSelection();
    TableView *table = selection->tableView();
    const IndexPath zhao = pathOf(selection, QStringLiteral("Z"));
    table->tapRow(zhao);
    ASSERT_TRUE(selection->isPicked(zhao));
    drainEvents();
    auto *index = table->findChild<QWidget *>(QStringLiteral("sectionIndexBar"));
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(index->isVisible());
    // The column is given the table's full height, so an overlap in x counts wherever the row
    // happens to lie.
    const QRect indexColumn(index->x(), 0, index->width(), table->height());
    TableViewCell *cell = table->cellForRow(zhao);
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->accessoryRect().isEmpty());
    const QRect tick(cell->mapTo(table, cell->accessoryRect().topLeft()), cell->accessoryRect().size());
    EXPECT_FALSE(tick.intersects(indexColumn)) << "tick at x " << tick.x() << ".." << tick.right() << ", index from " << index->x();
    QLabel *name = cell->textLabel();
    const QRect text(name->mapTo(table, QPoint()), name->size());
    EXPECT_LE(text.right(), tick.left());
}
