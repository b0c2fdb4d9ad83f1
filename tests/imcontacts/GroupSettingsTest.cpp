// Group message settings, the subject and the ban list.
#include "GroupFixture.h"

#include <QLineEdit>

#include "imcontacts/ContactView.h"
#include "imcontacts/GroupBansViewController.h"
#include "imcontacts/GroupSettingViewController.h"
#include "imcontacts/GroupSubjectChangingViewController.h"
#include "imcontacts/TileGridView.h"
#include "support/Finger.h"
#include "ui/SwitchView.h"

// Lets a test compare two sides of a change: what a screen opened on a group shows, and what the
// service has stored for that group.
class GroupSettingsTest : public GroupFixture
{
protected:
    template <class T>
    T *openFor(const QString &name, const QString &groupId)
    {
        return open<T>(name, {{QStringLiteral("groupId"), groupId}});
    }
    // The viewer matters for per-user fields: isBlocked is read with the member's own id as
    // viewer.
    ImGroup serviceGroup(const QString &viewer, const QString &id)
    {
        ImGroup group;
        world.service->group(viewer, id, &group);
        return group;
    }
};

// For the owner there is no save button, so moving the switch must itself send the change. The
// hint is awaited first because the answer comes later; only then are the ignored ids and the
// row's new text checked.
TEST_F(GroupSettingsTest, OwnerHasOnePushRowThatAppliesAtOnce)
{
    const QString id = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025")});
    auto *settings = openFor<GroupSettingViewController>(QStringLiteral("GroupSettingViewController"), id);
    EXPECT_TRUE(settings->isOwner());
    EXPECT_EQ(settings->tableView()->numberOfRows(0), 1);
    EXPECT_TRUE(settings->navigationItem().rightItems.empty());
    EXPECT_TRUE(settings->pushSwitch()->isChecked());
    settings->pushSwitch()->setChecked(false);
    EXPECT_TRUE(waitForHint(tr("group.setting.success")));
    EXPECT_TRUE(chat().ignoredGroupIds().contains(id));
    EXPECT_EQ(settings->tableView()->cellForRow({0, 0})->textLabel()->text(), tr("group.setting.receiveAndUnprompt"));
}

// A member's switches are only held by the screen until the save action runs. pendingSaves()
// follows the requests still out: 0 after a save with no change, 2 right after a save with both
// switches moved, and 0 again once both have been answered.
TEST_F(GroupSettingsTest, MemberChangesNothingUntilSaveAndOneHintCoversBothChanges)
{
    const QString id = makeGroup(QStringLiteral("1025"), {QStringLiteral("1024")});
    auto *settings = openFor<GroupSettingViewController>(QStringLiteral("GroupSettingViewController"), id);
    EXPECT_FALSE(settings->isOwner());
    ASSERT_EQ(settings->navigationItem().rightItems.size(), 1u);
    EXPECT_EQ(settings->tableView()->numberOfRows(0), 2);

    settings->saveAction(); // nothing changed: nothing sent
    EXPECT_EQ(settings->pendingSaves(), 0);

    settings->pushSwitch()->setChecked(false);
    settings->blockSwitch()->setChecked(true);
    // Blocking the group takes the push row away, from 2 rows to 1. The push change made just
    // before is still kept and sent on save.
    EXPECT_EQ(settings->tableView()->numberOfRows(0), 1);
    // Gives anything sent too early the chance to arrive, so that the two checks below would catch
    // it.
    drainEvents();
    EXPECT_FALSE(serviceGroup(QStringLiteral("1024"), id).isBlocked);
    EXPECT_FALSE(chat().ignoredGroupIds().contains(id));

    settings->navigationItem().rightItems.front().action();
    // Read straight after the action, before events are drained, while both requests are still out
    // and the progress hint is up.
    EXPECT_EQ(settings->pendingSaves(), 2);
    ASSERT_TRUE(settings->HUD());
    EXPECT_EQ(settings->HUD()->labelText(), tr("group.setting.save"));
    EXPECT_TRUE(waitUntil([&] { return settings->pendingSaves() == 0; }));
    EXPECT_TRUE(serviceGroup(QStringLiteral("1024"), id).isBlocked);
    EXPECT_TRUE(chat().ignoredGroupIds().contains(id));
    EXPECT_TRUE(hints().contains(tr("group.setting.success")));
}

// The same screen serves both roles: read-only without a save button for a member, editable for
// the owner. The member's group has markup in its subject to check that the field shows the text
// letter for letter.
TEST_F(GroupSettingsTest, SubjectIsTheOwnersToChangeEvenToEmpty)
{
    const QString mine = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025")});
    const QString theirs = makeGroup(QStringLiteral("1025"), {QStringLiteral("1024")}, ImGroupStyle::PrivateOnlyOwnerInvite,
                                     200, QStringLiteral("<i>李四的群</i>"));
    auto *member = openFor<GroupSubjectChangingViewController>(QStringLiteral("GroupSubjectChangingViewController"), theirs);
    EXPECT_FALSE(member->subjectField()->isEnabled());
    EXPECT_EQ(member->subjectField()->text(), QStringLiteral("<i>李四的群</i>"));
    EXPECT_TRUE(member->navigationItem().rightItems.empty());
    // The service refuses a member's change all the same.
    EXPECT_EQ(ImWorld::await<ImGroup>([&](auto done) { chat().changeGroupSubject(QStringLiteral("x"), theirs, done); })
                  .second.code,
              int(ImErrorCode::PermissionDenied));

    auto *owner = openFor<GroupSubjectChangingViewController>(QStringLiteral("GroupSubjectChangingViewController"), mine);
    ASSERT_EQ(owner->navigationItem().rightItems.size(), 1u);
    // An empty subject is a valid new value, so the screen has to send it and not treat it as no
    // input.
    owner->subjectField()->clear();
    owner->navigationItem().rightItems.front().action();
    drainEvents();
    // The screen leaves the stack without the test waiting for the service, hence the separate
    // wait for the stored subject below. The pointer is only compared here, not followed.
    EXPECT_NE(nav->topViewController(), owner);
    EXPECT_TRUE(waitUntil([&] { return serviceGroup(QStringLiteral("1024"), mine).subject.isEmpty(); }));
}

// Visits the ban list twice: once without a change, once with an unban. One counter runs across
// both visits, so it must read 0 after the first and 1 after the second.
TEST_F(GroupSettingsTest, BanListGridUnbanAndTheNotice)
{
    const QStringList people{QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003"),
                             QStringLiteral("2004"), QStringLiteral("2005"), QStringLiteral("2006")};
    const QString id = makeGroup(QStringLiteral("1024"), people);
    // mid(0, 4) bans 2001 to 2004 and leaves 2005 and 2006 as members; people[4], banned before
    // the second visit, is 2005.
    ImWorld::await<ImGroup>([&](auto done) { chat().blockOccupants(people.mid(0, 4), id, done); });
    NotificationCounter changed(QStringLiteral("GroupBansChanged"));

    auto *bans = openFor<GroupBansViewController>(QStringLiteral("GroupBansViewController"), id);
    EXPECT_TRUE(waitUntil([&] { return bans->grid()->tiles().size() == 4; }));
    // Four tiles fit in one row of height 60. The fifth tile, on the second visit, starts another
    // row, which makes 2 x 60 = 120.
    EXPECT_EQ(bans->grid()->height(), 60);
    bans->back();
    EXPECT_EQ(changed.count, 0);

    ImWorld::await<ImGroup>([&](auto done) { chat().blockOccupants({people[4]}, id, done); });
    bans = openFor<GroupBansViewController>(QStringLiteral("GroupBansViewController"), id);
    EXPECT_TRUE(waitUntil([&] { return bans->grid()->tiles().size() == 5; }));
    EXPECT_EQ(bans->grid()->height(), 120);
    EXPECT_TRUE(bans->grid()->tiles().front()->deleteButton()->isHidden());
    // Calls the grid's handler directly, so this test covers what editing does and not how a touch
    // is recognised. isHidden() reads the button's own flag.
    bans->grid()->onLongPress({5, 5});
    EXPECT_FALSE(bans->grid()->tiles().front()->deleteButton()->isHidden());
    bans->grid()->tiles().front()->deleteButton()->click();
    EXPECT_TRUE(waitUntil([&] { return bans->grid()->tiles().size() == 4; }));
    EXPECT_FALSE(bans->grid()->tiles().front()->deleteButton()->isHidden()); // still editing
    EXPECT_FALSE(serviceGroup(QStringLiteral("1024"), id).bans.contains(people[0]));
    bans->back();
    EXPECT_EQ(changed.count, 1);
}

// Goes through real touches, unlike the direct call in the test above. What matters is that
// lifting the finger after a long press is not taken for the tap that ends editing, as the badges
// would then be gone before one could be hit.
TEST_F(GroupSettingsTest, LongPressShowsBadgesThatStayForTheTapThatUnbans)
{
    const QStringList people{QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003")};
    const QString id = makeGroup(QStringLiteral("1024"), people);
    ImWorld::await<ImGroup>([&](auto done) { chat().blockOccupants(people.mid(0, 2), id, done); });
    auto *bans = openFor<GroupBansViewController>(QStringLiteral("GroupBansViewController"), id);
    ASSERT_TRUE(waitUntil([&] { return bans->grid()->tiles().size() == 2; }));
    timers->advance(1000); // the progress hint fades away
    drainEvents();
    // isVisible() is true only if the tile and all its parents are shown too, so this counts the
    // badges that are really on screen.
    auto badgesShown = [&] {
        int shown = 0;
        for (ContactView *tile : bans->grid()->tiles())
            shown += tile->deleteButton()->isVisible() ? 1 : 0;
        return shown;
    };
    ASSERT_EQ(badgesShown(), 0);

    // Held on the first tile for 0.6 s, then lifted.
    Finger finger(window.get());
    const QPoint first = finger.centreOf(bans->grid()->tiles().front());
    finger.down(first);
    // The timers are manual, so the 600 ms of holding pass only through this call. The badges are
    // expected while the finger is still down.
    timers->advance(600);
    EXPECT_EQ(badgesShown(), 2);
    finger.up(first);
    drainEvents();
    ASSERT_EQ(badgesShown(), 2) << "the release of the long press ends nothing";

    // Tiles stand in the order of the bans, so the first badge belongs to 2001 and the tap must
    // leave just 2002 banned.
    ASSERT_EQ(bans->grid()->tiles().front()->name(), people[0]);
    finger.tap(bans->grid()->tiles().front()->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return bans->grid()->tiles().size() == 1; }));
    EXPECT_EQ(serviceGroup(QStringLiteral("1024"), id).bans, QStringList{people[1]});
    timers->advance(1000);
    drainEvents();
    // One tile is left and it still has its badge: an unban does not end editing.
    EXPECT_EQ(badgesShown(), 1);

    // A tap on the screen outside the grid ends editing.
    finger.tap(QPoint(160, 400));
    drainEvents();
    EXPECT_EQ(badgesShown(), 0);
}

// First asks the service directly as a member, then opens the screen. Fetching bans, unbanning and
// destroying the group must each be refused for lack of permission.
TEST_F(GroupSettingsTest, MembersGetNoBanList)
{
    const QString id = makeGroup(QStringLiteral("1025"), {QStringLiteral("1024")});
    const auto direct = ImWorld::await<QStringList>([&](auto done) { chat().fetchGroupBans(id, done); });
    EXPECT_EQ(direct.second.code, int(ImErrorCode::PermissionDenied));
    // 2001 is neither in this group nor banned from it, yet the expected answer is the refusal:
    // the caller's right counts before the name does.
    EXPECT_EQ(ImWorld::await<ImGroup>([&](auto done) { chat().unblockOccupants({QStringLiteral("2001")}, id, done); })
                  .second.code,
              int(ImErrorCode::PermissionDenied));
    EXPECT_EQ(ImWorld::awaitDone([&](auto done) { chat().destroyGroup(id, done); }).code,
              int(ImErrorCode::PermissionDenied));
    auto *bans = openFor<GroupBansViewController>(QStringLiteral("GroupBansViewController"), id);
    // The expected hint is built from the description the direct call returned, so the test does
    // not spell out the service's wording.
    EXPECT_TRUE(waitForHint(tr("group.ban.fetchFail").arg(direct.second.description)));
    EXPECT_TRUE(bans->grid()->tiles().isEmpty());
}
