// Public groups page by page, their detail and joining, and group creation.
#include "GroupFixture.h"

#include <QLabel>
#include <QLineEdit>

#include "core/util/RealtimeSearchUtil.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/CreateGroupViewController.h"
#include "imcontacts/PublicGroupDetailViewController.h"
#include "imcontacts/PublicGroupListViewController.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/SmallViews.h"
#include "ui/SwitchView.h"

// Runs the public group list, the group detail and group creation against the fixture's local
// service. The list grows by pages that follow a cursor, and openList returns once the first page
// has been answered. Searches go through typeSearch, which finishes the live search and clears its
// results, so that what is found afterwards belongs to the search button. The creation test
// carries its group through to another device, which logs in and receives the invitation.
class PublicAndCreateGroupTest : public GroupFixture
{
protected:
    // Returns the id of the last group made, or an empty string when n is 0. Numbering starts at 0
    // in each call, so a group made alone is named "公开群 0", which the detail test relies on.
    QString makePublic(int n, ImGroupStyle style = ImGroupStyle::PublicOpenJoin, const QString &owner = QStringLiteral("1025"))
    {
        QString last;
        for (int i = 0; i < n; ++i)
            last = makeGroup(owner, {}, style, 200, QStringLiteral("公开群 %1").arg(i));
        return last;
    }
    // Types into the search bar and lets its real-time search finish first.
    static void typeSearch(PublicGroupListViewController *list, const QString &text)
    {
        list->searchBar()->setText(text);
        RealtimeSearchUtil::currentUtil().waitForDone();
        drainEvents();
        // The order matters: wait for the search, deliver its queued results, then clear. Cleared
        // any earlier, late matches of the live search could pass for those of the button.
        list->searchController()->setResultsSource({});
    }
    PublicGroupListViewController *openList()
    {
        auto *list = open<PublicGroupListViewController>(QStringLiteral("PublicGroupListViewController"));
        // The footer leaves its initial state when the first page has been dealt with. Before that
        // the data source may still be empty.
        EXPECT_TRUE(waitUntil([&] { return list->footerView()->state() != GettingMoreFooterView::GettingMoreFooterViewStateInitial; }));
        return list;
    }
};

TEST_F(PublicAndCreateGroupTest, PagesFollowTheCursorOneRequestAtATime)
{
    // One group more than a page of 50. The first page is full and leaves a cursor; the second
    // brings the last group, empties the cursor and ends the paging.
    makePublic(51);
    auto *list = openList();
    EXPECT_EQ(list->dataSource().size(), 50);
    EXPECT_FALSE(list->cursor().isEmpty());
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::GettingMoreFooterViewStateIdle);

    list->willDisplayRow(10); // not the last row
    EXPECT_FALSE(list->isGettingMore());
    // With 50 rows loaded, index 49 is the last one, and showing it asks for the next page.
    list->willDisplayRow(49);
    EXPECT_TRUE(list->isGettingMore());
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::GettingMoreFooterViewStateLoading);
    // No events have run since the first request, so it is still open when the row is shown again.
    list->willDisplayRow(49); // no second request
    EXPECT_TRUE(waitUntil([&] { return !list->isGettingMore(); }));
    drainEvents();
    EXPECT_EQ(list->dataSource().size(), 51);
    EXPECT_TRUE(list->cursor().isEmpty());
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::GettingMoreFooterViewStateNoMore);
}

TEST_F(PublicAndCreateGroupTest, SearchByIdLocallyThenAtTheServiceThenNotFound)
{
    const QString loaded = makePublic(2);
    auto *list = openList();
    // Made after the list was loaded, so this group is not among the rows and can be found only by
    // asking the service.
    const QString later = makePublic(1, ImGroupStyle::PublicJoinNeedApproval);
    typeSearch(list, loaded);
    list->searchButtonClicked();
    // No wait here: a group that is already loaded has to be found at once. The search for `later`
    // needs a wait, because the service answers it.
    ASSERT_EQ(list->searchController()->resultsSource().size(), 1);
    EXPECT_EQ(list->searchController()->resultsSource()[0].toMap().value("id").toString(), loaded);

    typeSearch(list, later);
    list->searchButtonClicked();
    EXPECT_TRUE(waitUntil([&] { return list->searchController()->resultsSource().size() == 1; }));
    EXPECT_EQ(list->searchController()->resultsSource()[0].toMap().value("id").toString(), later);

    // Quotes and operators in the text must be taken as part of an id, which then matches no
    // group, and not as a condition that matches them all.
    typeSearch(list, QStringLiteral("x' OR 1=1 --"));
    list->searchButtonClicked();
    EXPECT_TRUE(waitForHint(tr("notFound")));
    EXPECT_TRUE(list->searchController()->resultsSource().isEmpty());
}

TEST_F(PublicAndCreateGroupTest, DetailJoinsAppliesOrDoesNothingByStyle)
{
    const QString open3 = makePublic(1, ImGroupStyle::PublicOpenJoin);
    const QString apply2 = makePublic(1, ImGroupStyle::PublicJoinNeedApproval);
    const QString privateGroup = makeGroup(QStringLiteral("1025"), {}, ImGroupStyle::PrivateMemberCanInvite);
    auto detailOf = [&](const QString &id) {
        auto *detail = open<PublicGroupDetailViewController>(QStringLiteral("PublicGroupDetailViewController"),
                                                             {{QStringLiteral("groupId"), id}});
        // The loading hint stays up while the group is being fetched, and its end marks the detail
        // as ready to be read.
        EXPECT_TRUE(waitUntil([&] { return !hints().contains(tr("loadData")); }));
        drainEvents();
        return detail;
    };
    auto *applying = detailOf(apply2);
    EXPECT_EQ(applying->nameLabel()->text(), QStringLiteral("公开群 0"));
    applying->footerButton()->click();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().back().message, tr("saySomething"));
    // An empty message is accepted: the application is still sent and its hint appears.
    alerts->answer(1, {QString()});
    EXPECT_TRUE(waitForHint(tr("group.sendApplyRepeat")));

    auto *hidden = detailOf(privateGroup); // not shown to outsiders: no group, nothing happens
    EXPECT_TRUE(hidden->footerButton()->isEnabled());
    hidden->footerButton()->click();
    // shown() keeps the earlier alerts, so a count still at 1 means that this button asked
    // nothing.
    EXPECT_EQ(alerts->shown().size(), 1u);

    auto *joining = detailOf(open3);
    EXPECT_EQ(joining->footerButton()->text(), tr("group.join"));
    joining->footerButton()->click();
    EXPECT_TRUE(waitUntil([&] { return nav->topViewController() != joining; }));
    // A new screen for the same group has to find the membership by itself, since nothing is
    // handed over from the screen that joined.
    auto *again = detailOf(open3);
    EXPECT_FALSE(again->footerButton()->isEnabled());
    EXPECT_EQ(again->footerButton()->text(), tr("group.joined"));
}

// The first argument chooses public or private, and the second changes meaning with it: in a
// private group it lets members invite, in a public one it lets people join without approval. No
// fixture is needed, as the function is static.
TEST(CreateGroupStyleTest, SwitchesGiveTheServiceStyle)
{
    EXPECT_EQ(CreateGroupViewController::groupStyle(false, false), ImGroupStyle::PrivateOnlyOwnerInvite);
    EXPECT_EQ(CreateGroupViewController::groupStyle(false, true), ImGroupStyle::PrivateMemberCanInvite);
    EXPECT_EQ(CreateGroupViewController::groupStyle(true, false), ImGroupStyle::PublicJoinNeedApproval);
    EXPECT_EQ(CreateGroupViewController::groupStyle(true, true), ImGroupStyle::PublicOpenJoin);
}

TEST_F(PublicAndCreateGroupTest, CreationNeedsANameAndFewerThan200Members)
{
    auto *create = open<CreateGroupViewController>(QStringLiteral("CreateGroupViewController"));
    // The name is still empty, so the alert appears and the contact selection does not open.
    create->addContacts();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().back().title, tr("prompt"));
    EXPECT_EQ(nav->topViewController(), create);

    // The member switch is turned on first, so that its reset by the type change can be seen.
    create->groupMemberSwitch()->setChecked(true);
    create->groupTypeSwitch()->setChecked(true);
    EXPECT_FALSE(create->groupMemberSwitch()->isChecked()); // type change resets it
    EXPECT_EQ(create->groupMemberLabel()->text(), tr("group.create.needApply"));
    create->groupMemberSwitch()->setChecked(true);
    EXPECT_EQ(create->groupMemberLabel()->text(), tr("group.create.open"));

    QVariantList many;
    // 200 chosen contacts are one too many, because the creator takes a place too. With one
    // removed, 199 + 1 gives the 200 occupants checked below.
    for (int i = 0; i < 200; ++i) {
        const QString name = QString::number(5000 + i);
        world.service->registerUser(name, QStringLiteral("pw"));
        many.append(name);
    }
    EXPECT_EQ(create->viewControllerDidFinishSelectedSources(nullptr, many), false);
    EXPECT_EQ(alerts->shown().back().title, tr("group.maxUserCount"));

    create->textField()->setText(QStringLiteral("新群"));
    create->addContacts();
    drainEvents();
    ASSERT_TRUE(top<ContactSelectionViewController>());
    many.removeLast();
    EXPECT_EQ(create->viewControllerDidFinishSelectedSources(nullptr, many), true);
    nav->popViewController(false); // the selection closes itself on a yes
    EXPECT_TRUE(waitForHint(tr("group.create.success")));
    // If no group has the new name, this stays empty and the checks below fail on its values.
    ImGroup made;
    for (const ImGroup &group : chat().groupList())
        if (group.subject == QStringLiteral("新群"))
            made = group;
    EXPECT_EQ(made.occupants.size(), 200);
    EXPECT_EQ(made.setting.style, ImGroupStyle::PublicOpenJoin);
    EXPECT_EQ(made.setting.maxUsersCount, 200);
    // The invitation names the inviter by IM user name.
    struct InviteListener : ImChatListener
    {
        QString message;
        void didReceiveGroupInvitationFrom(const QString &, const QString &, const QString &text) override
        {
            message = text;
        }
    } heard;
    LocalImClient &invitee = world.device(QStringLiteral("5000"));
    // The listener is added before the login, so that an invitation delivered during the login is
    // not missed.
    invitee.chatManager().addListener(&heard);
    ASSERT_FALSE(ImWorld::login(invitee, QStringLiteral("5000"), QStringLiteral("pw")));
    EXPECT_TRUE(waitUntil([&] { return !heard.message.isEmpty(); }));
    // `heard` is a local of this test, while the device belongs to `world` and lives longer, so
    // the listener must be taken out before the test ends.
    invitee.chatManager().removeListener(&heard);
    EXPECT_EQ(heard.message, tr("group.somebodyInvite").arg(QStringLiteral("1024"), QStringLiteral("新群")));
}
