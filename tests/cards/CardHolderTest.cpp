/*
 * Checks the card holder on two levels. CardHolderModel is run on the local tables alone, to see
 * which groups it shows and which contacts it lists by letter. The screen is then opened with the
 * sample back end behind it, for its rows, the screens they open, and deletes that succeed or are
 * refused. Model and screen read the same TableStore::shared(), so a change in the table shows
 * after the next reload.
 */
#include "CardsTestSupport.h"

#include <QLabel>

#include "cards/CardHolderModel.h"
#include "cards/ContactsDownload.h"
#include "cards/KIVContactsCardDetailViewController.h"
#include "cards/KIVContactsCardListViewController.h"
#include "cards/KIVGroupDetailListViewController.h"
#include "cards/KIVContactsCardTableViewCell.h"
#include "platform/widgets/ImageView.h"

namespace {

using Holder = KIVContactsCardListViewController;

// Does not download in its set-up: the model tests choose their own tables, and the screen test
// starts with the holder's own loading.
class CardHolderTest : public CardsTest
{
protected:
    // The sample user's tables as a full download leaves them.
    void downloadTables()
    {
        bool done = false;
        ContactsDownload(TableStore::shared()).getContactsEx([&](const ContactsDownload::Outcome &) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // Writes each contact as "letter:name", such as "L:刘工", so one comparison covers the section,
    // the order and the displayed name.
    static QStringList names(const QList<ContactSection> &sections)
    {
        QStringList out;
        for (const ContactSection &s : sections)
            for (const ContactsDetail &c : s.contacts)
                out << s.title + QLatin1Char(':') + ContactSections::displayName(c);
        return out;
    }
    static QStringList groupNames(const CardHolderModel &model)
    {
        QStringList out;
        for (const ContactsGroupDetail &g : model.groups())
            out << g.name;
        return out;
    }
    // Waits until the model has sections, since the rows arrive after the screen is shown. The
    // wait is an EXPECT, as ASSERT cannot be used in a function that returns a value.
    Holder *showHolder()
    {
        Holder *holder = showNamed<Holder>(QStringLiteral("KIVContactsCardListViewController"));
        EXPECT_TRUE(waitUntil([&] { return !holder->model().sections().isEmpty(); }));
        return holder;
    }
};

TEST_F(CardHolderTest, EveryContactOutsideTheShownGroupsIsListedByLetter)
{
    downloadTables();
    // The organisation decides about group 4. With org id 0 there is no "我的公司" row, so its member
    // Alice Chen falls to the letters; with 77 the row appears and she leaves them. Each contact
    // must be reachable one way or the other.
    const struct
    {
        int orgId;
        QStringList groups;
        QStringList letters;
    } cases[] = {
        // "[4]" (Alice Chen) has no group to show it without "我的公司"; "[1][2]" (吴十) is a
        // frequent contact in no group.
        {0, {QStringLiteral("同行"), QStringLiteral("供应商"), QStringLiteral("客户")},
         {QStringLiteral("A:Alice Chen"), QStringLiteral("L:刘工"), QStringLiteral("W:王五"), QStringLiteral("W:吴十"),
          QStringLiteral("Z:赵六")}},
        {77, {QStringLiteral("我的公司"), QStringLiteral("同行"), QStringLiteral("供应商"), QStringLiteral("客户")},
         {QStringLiteral("L:刘工"), QStringLiteral("W:王五"), QStringLiteral("W:吴十"), QStringLiteral("Z:赵六")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orgId);
        CardHolderModel model(TableStore::shared());
        // The org id has to be set before reload(), which works out groups and letters from it.
        model.setOrgId(c.orgId);
        model.reload();
        EXPECT_EQ(groupNames(model), c.groups);
        EXPECT_EQ(names(model.sections()), c.letters);
    }

    // A deleted group leaves its members to the letters.
    ContactsGroupDetail group13;
    // Only the key is filled in, which is enough for the table to find the row to remove.
    group13.lId = 13;
    TableStore::shared().remove(group13);
    CardHolderModel model(TableStore::shared());
    model.setOrgId(77);
    model.reload();
    // 孙八 was only in "[13]" and now has no shown group. 周九 has "[3][13][2]" and still appears
    // under group 3, so the letters must not list that contact too.
    EXPECT_TRUE(names(model.sections()).contains(QStringLiteral("S:孙八")));
    EXPECT_FALSE(names(model.sections()).contains(QStringLiteral("Z:周九"))); // still in group 3
}

TEST_F(CardHolderTest, NoCapOfAHundredRows)
{
    QList<ContactsDetail> many;
    for (int i = 0; i < 130; ++i) {
        ContactsDetail c;
        c.lId = 100 + i;
        c.user_id = 9000 + i;
        // Half of the contacts say "[1]" and half have no text at all. Both mean no group, so all
        // of them belong to the letters.
        c.group_ids = i % 2 ? QStringLiteral("[1]") : QString();
        c.usercard = UserCardDetail{};
        c.usercard->name = QStringLiteral("User %1").arg(i);
        many << c;
    }
    ASSERT_TRUE(TableStore::shared().merge(many));
    CardHolderModel model(TableStore::shared());
    model.reload();
    // Every name begins with U, so one section has to hold all 130.
    ASSERT_EQ(model.sections().size(), 1);
    EXPECT_EQ(model.sections()[0].contacts.size(), 130);
}

TEST_F(CardHolderTest, TheScreenShowsGroupsLettersAndItsEntries)
{
    Holder *holder = showHolder();
    EXPECT_EQ(holder->title(), QStringLiteral("名片夹"));
    TableView *table = holder->tableView();
    EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), QStringLiteral("接收的申请"));
    // The company group shows only once the org id has come with the download, so the fourth group
    // may arrive later than the first letters.
    ASSERT_TRUE(waitUntil([&] { return holder->model().groups().size() == 4; })); // the download's org_id 77
    EXPECT_EQ(table->cellForRow({1, 0})->textLabel()->text(), QStringLiteral("我的公司"));
    // The index lists the letter sections alone. Sections 0 and 1, the applications and the
    // groups, have no letter, so L, W and Z are sections 2, 3 and 4.
    EXPECT_EQ(table->sectionIndexTitles(), (QStringList{QStringLiteral("L"), QStringLiteral("W"), QStringLiteral("Z")}));
    const auto *header = table->headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->findChild<QLabel *>()->text(), QStringLiteral("  我的分组"));

    auto *cell = dynamic_cast<KIVContactsCardTableViewCell *>(table->cellForRow({4, 0})); // Z: 赵六 with a memo
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("赵六（老朋友）"));
    // Names come from other people, so the label must show them as plain text and not interpret
    // markup in them.
    EXPECT_EQ(cell->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(cell->imageCornerView()->image().isNull()); // a verified organisation
    auto *paper = dynamic_cast<KIVContactsCardTableViewCell *>(table->cellForRow({2, 0})); // L: 刘工, a paper card
    ASSERT_NE(paper, nullptr);
    // A paper card has no verified organisation and must not show the corner image.
    EXPECT_TRUE(paper->imageCornerView()->image().isNull());
    EXPECT_EQ(paper->subtitleLabel01()->text(), QStringLiteral("常州电机厂"));

    table->tapRow({1, 0});
    const auto *members = dynamic_cast<KIVGroupDetailListViewController *>(top());
    ASSERT_NE(members, nullptr);
    // Row 0 of the groups is "我的公司", and the member list is given its id 4 as text.
    EXPECT_EQ(members->groupId, QStringLiteral("4"));
    // Every tap pushes a screen, so the holder is brought back to the top before the next one.
    nav->popToViewController(holder, false);
    table->tapRow({0, 0});
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("ApplyViewController"));
    nav->popToViewController(holder, false);
    table->tapRow({2, 0});
    const auto *detail = dynamic_cast<KIVContactsCardDetailViewController *>(top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->mode(), 0);
    EXPECT_EQ(detail->contactsDetail().lId, 3008);
}

TEST_F(CardHolderTest, ADeleteGoesAtOnceAndARefusedOneComesBack)
{
    Holder *holder = showHolder();
    // QList::value() gives a default object when the list is empty, so this stays usable while
    // rows are coming and going.
    const auto firstName = [&] { return ContactSections::displayName(holder->model().sections().value(0).contacts.value(0)); };
    ASSERT_EQ(firstName(), QStringLiteral("刘工"));
    holder->commitEditingStyle(holder->tableView(), CellEditingStyle::Delete, {2, 0});
    // The row has to leave before any reply has been waited for.
    EXPECT_NE(firstName(), QStringLiteral("刘工"));
    ASSERT_TRUE(waitForRequests(QStringLiteral("delContacts"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("delContacts")).fields.value(QStringLiteral("p.id")), QStringLiteral("3008"));
    // The stored contact goes only after the back end has agreed, so this is waited for.
    ASSERT_TRUE(waitUntil([&] {
        return TableStore::shared().count<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), 3008)) == 0;
    }));

    // From here on the back end refuses deletes. The action is registered anew under the same
    // path.
    backend.registerAction(QStringLiteral("/app/delContacts"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(109001, QStringLiteral("不能删除"));
    });
    // The same index path now meets the next contact, whose name is kept to recognise its return.
    const QString refused = firstName();
    holder->commitEditingStyle(holder->tableView(), CellEditingStyle::Delete, {2, 0});
    EXPECT_NE(firstName(), refused);
    // The alert marks the point where the refusal has arrived. The row is still away then, as the
    // screen does not put it back by itself.
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("不能删除")});
    EXPECT_NE(firstName(), refused);
    // Back at the next appearance.
    holder->tableView()->tapRow({0, 0});
    nav->popToViewController(holder, false);
    // The refused contact was never taken out of the stored table, so the reload at the next
    // appearance finds it again.
    ASSERT_TRUE(waitUntil([&] { return firstName() == refused; }));
}

} // namespace
