/*
 * Drives the forum screens against a sample back end and checks both what they show and what they
 * send. The fixture's helpers open a screen and wait for its first rows; a test then taps, swipes
 * or clicks and reads the rows, the screen on top, the alerts and the recorded requests. Tests
 * about the user's own posts and replies log in before opening a screen, and a refusal is staged
 * by registering another answer for an action. Two table-driven tests do without the fixture and
 * check the ownership rule and the tappable subject line alone.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "core/model/ForumRecords.h"
#include "core/net/SessionKeys.h"
#include "forum/FormattedTextView.h"
#include "forum/KIVCreateMyBBSViewController.h"
#include "forum/ForumTextDocuments.h"
#include "forum/KIVBBSDetailViewController.h"
#include "forum/KIVBBSWriteCommentsViewController.h"
#include "forum/KIVForumTableViewCell.h"
#include "forum/KIVForumTableViewController.h"
#include "forum/KIVMyBBSListViewController.h"
#include "forum/KIVMyForumReplyTableViewCell.h"
#include "forum/KIVMyForumsViewController.h"
#include "forum/TappableTextView.h"
#include "core/util/KIVAddAttributeTextUtilBsn.h"
#include "samplebackend/actions/ActionModules.h"
#include "tests/forum/ForumTestSupport.h"
#include "ui/IMSearchBar.h"
#include "ui/SegmentView.h"

namespace {
// Paging fields of a first load: page 1, five rows, no key word. The hub's three lists are checked
// against exactly this map; the user posts test adds p.opt and p.id to a copy.
const QMap<QString, QString> kFirstPage{{QStringLiteral("p.q.no"), QStringLiteral("1")},
                                        {QStringLiteral("p.q.size"), QStringLiteral("5")},
                                        {QStringLiteral("p.q.k"), QString()}};
} // namespace

// The openers check their wait with EXPECT because ASSERT cannot be used in a function that
// returns a value. After a timeout the screen is still returned, so tests that index rows depend
// on the wait having succeeded.
class MyForumTest : public ForumTest
{
protected:
    // Fits only a user who has posts: an empty list would run into the timeout. The isHideUserBtn
    // value given here is the one the read-only test finds again on the detail screen.
    KIVMyBBSListViewController *userPosts(qint64 userId)
    {
        auto *list = show<KIVMyBBSListViewController>(QStringLiteral("KIVMyBBSListViewController"),
                                                      {{QStringLiteral("userId"), userId}, {QStringLiteral("isHideUserBtn"), 1}});
        // Rows alone are not enough: the refresh must have ended too, so that a test's own loads
        // and deletes do not overlap the first one.
        EXPECT_TRUE(waitUntil([&] { return !list->dataArray().isEmpty() && !list->tableView()->isRefreshing(); }));
        return list;
    }

    // Needs rows in all three lists, as each is loaded by its own request. A test that wants one
    // of them empty or refused has to open the screen itself.
    KIVMyForumsViewController *hub()
    {
        auto *screen = show<KIVMyForumsViewController>(QStringLiteral("myForums"));
        EXPECT_TRUE(waitUntil([&] {
            return screen->vc1()->rowCount() > 0 && screen->vc2()->rowCount() > 0 && screen->vc3()->rowCount() > 0;
        }));
        return screen;
    }

    // Each reply is a section of its own with a single row, so the section is the index into
    // replies(). Gives null if the cell there is of another type. Ask again after a delete, since
    // the row then shows another reply.
    KIVMyForumReplyTableViewCell *replyCell(KIVForumTableViewController *list, int section)
    {
        return dynamic_cast<KIVMyForumReplyTableViewCell *>(list->tableView()->cellForRow({section, 0}));
    }

    // With EXH_SHOTS set, keeps a picture of the window there to look at.
    void shot(const QString &name)
    {
        // Without the variable this returns before any time passes, so no test may count on the
        // waiting done below; the hub test advances the clock itself after its last picture.
        if (!qEnvironmentVariableIsSet("EXH_SHOTS"))
            return;
        advance(600);
        waitForReplies();
        window->grab().save(qEnvironmentVariable("EXH_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Taps a subject line at a character of its text.
    static void tapCharacter(TappableTextView *view, int position)
    {
        // Scans the view pixel by pixel from the top left and asks which character is there, so
        // the test needs no font measurements and holds for any font or wrapping.
        for (int y = 0; y < view->height(); ++y)
            for (int x = 0; x < view->width(); ++x)
                if (view->characterAt({x, y}) == position) {
                    // One pixel right of the first hit, to land inside the character and not on
                    // its edge.
                    view->tapAt({x + 1, y});
                    return;
                }
        // Records the failure but does not stop the caller, whose next check then runs without a
        // tap.
        ADD_FAILURE() << "no point shows character " << position;
    }
};

TEST(UserPostsOwnership, OwnOnlyForTheLoggedInUser)
{
    // There is no fixture here to set up the defaults, so the test starts from a fresh file of its
    // own.
    UserDefaults::useFile(freshDefaultsFile());
    struct Case
    {
        QString login; // empty: nobody logged in
        // 0 stands for no user named, which falls back to whoever is logged in.
        qint64 userId;
        bool own;
        // The user whose posts are asked for, 0 if there is neither a named user nor a login.
        qint64 listed;
    };
    // With login 1024, both 1024 and 0 give the own list of 1024, while 2001 gives a foreign one.
    // With nobody logged in, 0 must not count as own, although a missing login read as a number
    // would also be 0.
    const QList<Case> cases{{QStringLiteral("1024"), 1024, true, 1024},
                            {QStringLiteral("1024"), 0, true, 1024},
                            {QStringLiteral("1024"), 2001, false, 2001},
                            {QString(), 0, false, 0},
                            {QString(), 2001, false, 2001}};
    for (const Case &c : cases) {
        // Each case sets or removes the login itself, so nothing carries over from the case
        // before.
        if (c.login.isEmpty())
            UserDefaults::standard().removeObjectForKey(SessionKeys::kLoginUserId);
        else
            UserDefaults::standard().setValue(SessionKeys::kLoginUserId, c.login);
        EXPECT_EQ(KIVMyBBSListViewController::isOwnList(c.userId), c.own) << c.login.toStdString() << " " << c.userId;
        EXPECT_EQ(KIVMyBBSListViewController::listedUser(c.userId), c.listed);
    }
}

TEST_F(MyForumTest, OwnPostsHaveComposeAndSwipeDeleteThatDropsTheRowAtOnce)
{
    logIn();
    auto *list = userPosts(1024);
    EXPECT_EQ(list->title(), QStringLiteral("我的论坛"));
    shot(QStringLiteral("user_posts_own"));
    EXPECT_EQ(list->navigationItem().rightItems.size(), 1u);
    QMap<QString, QString> expected = kFirstPage;
    expected.insert(QStringLiteral("p.opt"), QStringLiteral("2"));
    expected.insert(QStringLiteral("p.id"), QStringLiteral("1024"));
    expectFields(seen(QStringLiteral("searchForum")).last().fields, expected);
    // Stops here on a wrong count, because first() below needs a row.
    ASSERT_EQ(list->dataArray().size(), 5);

    // Kept before the delete, since afterwards the first entry is another post.
    const int first = list->dataArray().first().lId;
    ASSERT_TRUE(list->tableView()->showDeleteConfirmation({0, 0}));
    list->tableView()->confirmDelete();
    // Checked without waiting: the row goes on confirmation, not on the back end's answer. Data
    // and table must shrink together, from 5 to 4.
    EXPECT_EQ(list->dataArray().size(), 4);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 4);
    EXPECT_NE(list->dataArray().first().lId, first);
    ASSERT_TRUE(waitCount(QStringLiteral("delForum"), 1));
    // Compares the whole map, so the request may carry the id and nothing else.
    EXPECT_EQ(seen(QStringLiteral("delForum")).first().fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QString::number(first)}}));

    list->rightBBiClicked();
    auto *presented = dynamic_cast<NavigationController *>(list->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_NE(dynamic_cast<KIVCreateMyBBSViewController *>(presented->topViewController()), nullptr);
}

TEST_F(MyForumTest, RefusedPostDeleteAlertsAndTheRowStaysGone)
{
    logIn();
    // Registered before the delete, so this answer takes the place of the sample back end's usual
    // one.
    backend.registerAction(QStringLiteral("/app/delForum"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(109004, QStringLiteral("只能删除自己的帖子"));
    });
    auto *list = userPosts(1024);
    list->deleteRow(1);
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->shown().back().message, QStringLiteral("只能删除自己的帖子"));
    // 5 loaded less 1 deleted: the refusal raises an alert but does not put the row back.
    EXPECT_EQ(list->dataArray().size(), 4);
}

TEST_F(MyForumTest, AnotherUsersPostsAreReadOnlyAndOpenTheDetailAsFromAPerson)
{
    // No login here, so 2001 is not the current user and the list has to be read-only.
    auto *list = userPosts(2001);
    EXPECT_EQ(list->title(), QStringLiteral("发布的论坛"));
    shot(QStringLiteral("user_posts_other"));
    EXPECT_TRUE(list->navigationItem().rightItems.empty());
    EXPECT_FALSE(list->tableView()->showDeleteConfirmation({0, 0}));
    // Goes past the swipe and calls the delete directly: the list must refuse by itself, not only
    // hide the button.
    list->deleteRow(0);
    // Gives a request sent by mistake time to arrive; without it the count of 0 would prove
    // nothing.
    settle();
    EXPECT_EQ(count(QStringLiteral("delForum")), 0);
    EXPECT_EQ(seen(QStringLiteral("searchForum")).last().fields.value(QStringLiteral("p.id")), QStringLiteral("2001"));

    // The search bar keeps its text only; the rows stay all of the user's posts.
    const int rows = int(list->dataArray().size());
    list->searchBar()->setText(QStringLiteral("展会"));
    list->searchBar()->onSearchButtonClicked();
    settle();
    EXPECT_EQ(list->keyWords(), QStringLiteral("展会"));
    // The one request is the first load; searching sends none.
    EXPECT_EQ(count(QStringLiteral("searchForum")), 1);
    EXPECT_EQ(list->dataArray().size(), rows);

    const int id = list->dataArray().first().lId;
    list->tableView()->tapRow({0, 0});
    auto *detail = dynamic_cast<KIVBBSDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->forumId(), id);
    // Opened from a person's posts the flag is 1; the same detail opened from the hub has 0.
    EXPECT_EQ(detail->operationFlag(), 1);
    EXPECT_EQ(detail->isHideUserBtn(), 1);
}

TEST_F(MyForumTest, UserPostsPageUntilTheTotal)
{
    logIn();
    auto *list = userPosts(1024);
    // 1024 wrote 13 posts under the own name (one more anonymously, which the list leaves out).
    for (int loads = 0; loads < 4; ++loads) {
        list->loadMoreData();
        // Past the last page nothing is sent; otherwise the page is answered.
        ASSERT_TRUE(waitForReplies());
    }
    // Pages of five give 5 + 5 + 3 = 13. Of the four extra loads two fetch pages 2 and 3 and the
    // other two send nothing, which makes three requests with the first load.
    EXPECT_EQ(list->dataArray().size(), 13);
    EXPECT_EQ(count(QStringLiteral("searchForum")), 3);
    EXPECT_EQ(seen(QStringLiteral("searchForum")).last().fields.value(QStringLiteral("p.q.no")), QStringLiteral("3"));
}

TEST_F(MyForumTest, HubAsksForTheThreeListsAtOnce)
{
    logIn();
    auto *screen = hub();
    EXPECT_EQ(screen->title(), QStringLiteral("我的"));
    EXPECT_EQ(screen->pageSegment()->titles(),
              (QStringList{QStringLiteral("我发布的"), QStringLiteral("回复我的"), QStringLiteral("我回复的")}));
    for (const QString &action : {QStringLiteral("searchMyForum"), QStringLiteral("searchMyForumReply"), QStringLiteral("searchForumReply")}) {
        ASSERT_EQ(count(action), 1) << action.toStdString();
        expectFields(seen(action).first().fields, kFirstPage);
    }
    EXPECT_EQ(screen->vc1()->rowCount(), 5);
    shot(QStringLiteral("hub_1"));
    // Post rows are the forum list's own rows.
    EXPECT_NE(dynamic_cast<KIVForumTableViewCell *>(screen->vc1()->tableView()->cellForRow({0, 0})), nullptr);

    // Title buttons are tagged from 10, so tag 11 shows page 1 and tag 12 page 2.
    screen->pageSegment()->btnClick(screen->pageSegment()->buttonWithTag(11));
    EXPECT_EQ(screen->pageView()->currentPage(), 1);
    shot(QStringLiteral("hub_2"));
    screen->pageSegment()->btnClick(screen->pageSegment()->buttonWithTag(12));
    EXPECT_EQ(screen->pageView()->currentPage(), 2);
    shot(QStringLiteral("hub_3"));
    advance(600);
    // A page is 320 wide, so page 2 rests at 640 once the scroll has had time to finish.
    EXPECT_EQ(screen->pageView()->contentOffsetX(), 2 * 320);
    // A swipe back to the first page selects its title.
    screen->pageView()->setContentOffsetX(0, false);
    // Setting the offset is not a real drag, so the end of the swipe is reported by hand; that is
    // what makes the segment follow the page.
    screen->pageView()->scrollViewDidEndDecelerating();
    EXPECT_EQ(screen->pageSegment()->selectedIndex(), 0);

    const int post = screen->vc1()->posts().first().lId;
    screen->vc1()->tableView()->tapRow({0, 0});
    auto *detail = dynamic_cast<KIVBBSDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->forumId(), post);
    EXPECT_EQ(detail->operationFlag(), 0);
}

TEST_F(MyForumTest, RepliesToMeAnswerTheReplyAndOpenTheirPeopleAndPost)
{
    logIn();
    auto *screen = hub();
    KIVForumTableViewController *list = screen->vc2();
    // A copy, so the expected values stay put whatever the list does later.
    const ForumReplyDetail reply = list->replies().first();
    // Preconditions from the sample data: someone else replied to a post of the logged-in user
    // 1024. Otherwise the two names would not lead to different screens.
    ASSERT_NE(reply.creator_id, 1024);
    ASSERT_EQ(reply.owner_id, 1024);
    KIVMyForumReplyTableViewCell *cell = replyCell(list, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameBtn()->text(), reply.creator);
    EXPECT_EQ(cell->actionBtn()->text(), QStringLiteral("回复"));
    EXPECT_EQ(cell->replyLabel()->text(), reply.cont);
    EXPECT_EQ(cell->subjectLabel()->text(), reply.owner + QStringLiteral(": ") + reply.title);

    cell->actionBtn()->click();
    auto *presented = dynamic_cast<NavigationController *>(screen->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto *writer = dynamic_cast<KIVBBSWriteCommentsViewController *>(presented->topViewController());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->operationFlag(), 1);
    EXPECT_EQ(writer->commentsId(), reply.lId);
    EXPECT_EQ(writer->forumId(), reply.forum_id);
    // The writer must be gone before the next taps, which are judged by the top of the navigation
    // stack.
    screen->dismissViewController(false);

    // The replier opens the person; the owner (the user) the relations page; the rest the post.
    cell->nameBtn()->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVUserDetailWithEntireActionViewController"));
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("userId")).toInt(), reply.creator_id);
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("operationFlag")).toInt(), 0);
    // Back to the root each time, so a tap that opens nothing cannot pass on the screen left by
    // the one before.
    nav->popToRootViewController(false);

    tapCharacter(cell->subjectLabel(), 0);
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVMyRelationsViewController"));
    nav->popToRootViewController(false);

    // The line reads owner, colon, space, title. For an owner of two characters the colon is at 2,
    // the space at 3 and the title starts at 4, so size + 3 = 5 is the title's second character.
    tapCharacter(cell->subjectLabel(), int(reply.owner.size()) + 3);
    auto *detail = dynamic_cast<KIVBBSDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->forumId(), reply.forum_id);
    EXPECT_EQ(detail->operationFlag(), 0);
}

TEST_F(MyForumTest, MyRepliesShowTheOwnNameAndDeleteWithoutAsking)
{
    logIn();
    // The name holds markup on purpose: the cell has to show it letter for letter.
    UserDefaults::standard().setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三<b>"));
    auto *screen = hub();
    KIVForumTableViewController *list = screen->vc3();
    const int rows = list->rowCount();
    const ForumReplyDetail first = list->replies().first();
    KIVMyForumReplyTableViewCell *cell = replyCell(list, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameBtn()->text(), QStringLiteral("张三<b>"));
    EXPECT_EQ(cell->actionBtn()->text(), QStringLiteral("删除"));

    cell->actionBtn()->click();
    // Unlike a post, a reply leaves the list only after the back end has answered, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == rows - 1; }));
    EXPECT_EQ(seen(QStringLiteral("delForumReply")).first().fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QString::number(first.lId)}}));
    EXPECT_NE(list->replies().first().lId, first.lId);
    // Still the first load only: the row is dropped locally and the list is not fetched again.
    EXPECT_EQ(count(QStringLiteral("searchForumReply")), 1);
    EXPECT_TRUE(alerts->shown().empty());

    // Swapped in after the first delete went through, so the same list sees one success and then
    // one refusal.
    backend.registerAction(QStringLiteral("/app/delForumReply"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(109004, QStringLiteral("只能删除自己的回复"));
    });
    replyCell(list, 0)->actionBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    // The refused reply stays, so the count remains one below the start.
    EXPECT_EQ(list->rowCount(), rows - 1);
}

// The tapped "删除" keeps the focus until the reply arrives; the reload that drops its row
// used to hand that focus from row to row and scroll the list under its own walk.
TEST_F(MyForumTest, TappedDeleteOnMyRepliesDropsTheRowAndLeavesTheListInPlace)
{
    logIn();
    auto *screen = hub();
    // Qt gives keyboard focus only within the active window, and this test is about where the
    // focus goes.
    QApplication::setActiveWindow(window.get());
    // Real mouse events, because click() would not move the focus to the button as a user's press
    // does.
    QTest::mouseClick(screen->pageSegment()->buttonWithTag(12), Qt::LeftButton);
    advance(600);
    ASSERT_EQ(screen->pageView()->currentPage(), 2);
    KIVForumTableViewController *list = screen->vc3();
    const int rows = list->rowCount();
    ASSERT_GE(rows, 4) << "a row below the screen takes the focus on";
    // The list as loaded, to tell which reply must move up after each delete.
    const QList<ForumReplyDetail> before = list->replies();

    for (int tap = 1; tap <= 2; ++tap) {
        KIVMyForumReplyTableViewCell *cell = replyCell(list, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->actionBtn()->text(), QStringLiteral("删除"));
        QTest::mouseClick(cell->actionBtn(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return list->rowCount() == rows - tap; }));
        // Lets a late scroll or focus change happen before the position is checked.
        settle(50);
        EXPECT_EQ(list->tableView()->contentOffset(), 0);
        ASSERT_NE(replyCell(list, 0), nullptr);
        // After the first delete the top row shows before[1], after the second before[2].
        EXPECT_EQ(replyCell(list, 0)->replyLabel()->text(), before.at(tap).cont);
        // Either nothing has the focus or something outside the table has it; no remaining row may
        // have inherited it.
        EXPECT_FALSE(QApplication::focusWidget() && list->tableView()->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(count(QStringLiteral("delForumReply")), 2);
    EXPECT_EQ(count(QStringLiteral("searchForumReply")), 1);
    EXPECT_TRUE(alerts->shown().empty());
    shot(QStringLiteral("my_replies_after_delete"));
}

TEST_F(MyForumTest, ReplyRowsGrowWithTheirTextUpTo2000)
{
    const int line = KIVMyForumReplyTableViewCell::replyTextHeight(QStringLiteral("好"));
    const int three = KIVMyForumReplyTableViewCell::replyTextHeight(QStringLiteral("好\n好\n好"));
    EXPECT_GT(line, 0);
    EXPECT_GT(three, 2 * line);
    // The 140 around the text: 55 above it, 10 below it, 60 for the subject line and 15 at the
    // bottom.
    EXPECT_EQ(KIVMyForumReplyTableViewCell::rowHeight(QStringLiteral("好")), line + 140);
    // 400 lines would be far taller; the text height stops at 2000.
    EXPECT_EQ(KIVMyForumReplyTableViewCell::replyTextHeight(QStringLiteral("好\n").repeated(400)), 2000);

    KIVMyForumReplyTableViewCell cell;
    cell.resize(320, 400);
    ForumReplyDetail reply;
    reply.cont = QStringLiteral("好\n好\n好");
    reply.owner = QStringLiteral("王五");
    reply.title = QStringLiteral("题");
    cell.fill(reply, QStringLiteral("李四"), QString(), QStringLiteral("回复"));
    // 320 wide less 12 on either side leaves 296. The subject starts 10 below the text, at 55 +
    // three + 10.
    EXPECT_EQ(cell.replyLabel()->geometry(), QRect(12, 55, 296, three));
    EXPECT_EQ(cell.subjectLabel()->geometry(), QRect(12, three + 65, 296, 60));
}

TEST(SubjectLine, OnlyTheOwnersNameLeadsToTheOwner)
{
    struct Case
    {
        QString owner;
        int position; // the character tapped
        bool owner_tapped;
    };
    // Positions count from 0 over the line as shown. The name with markup has 8 characters, so 7
    // is still the owner and 8 is the colon. With an empty owner the colon is already at 0 and
    // nothing leads to the owner.
    const QList<Case> cases{{QStringLiteral("王五"), 0, true},
                            {QStringLiteral("王五"), 1, true},
                            {QStringLiteral("王五"), 2, false}, // the ":"
                            {QStringLiteral("A"), 0, true},
                            {QStringLiteral("<b>x</b>"), 7, true},
                            {QStringLiteral("<b>x</b>"), 8, false},
                            {QString(), 0, false}};
    for (const Case &c : cases) {
        TappableTextView view;
        view.resize(296, 60);
        // The length returned is that of the owner's name and sets the range highlighted below, so
        // the document has to be filled first.
        const int length = ForumTextDocuments::fillSubject(view.document(), c.owner, QStringLiteral("标题"));
        auto highlight = std::make_shared<TextHighlight>();
        bool ownerTapped = false;
        bool elsewhere = false;
        highlight->tapAction = [&] { ownerTapped = true; };
        view.onTapElsewhere = [&] { elsewhere = true; };
        KIVAddAttributeTextUtilBsn::sharedAddAttributeTextUtilBsn().addHilightClickedText(view.document(), highlight, 0, length);
        // Markup in a name stays text.
        EXPECT_EQ(view.text(), c.owner + QStringLiteral(": 标题"));
        bool found = false;
        for (int y = 0; y < view.height() && !found; ++y)
            for (int x = 0; x < view.width() && !found; ++x)
                if (view.characterAt({x, y}) == c.position) {
                    view.tapAt({x + 1, y});
                    found = true;
                }
        ASSERT_TRUE(found) << c.owner.toStdString() << " " << c.position;
        EXPECT_EQ(ownerTapped, c.owner_tapped) << c.owner.toStdString() << " " << c.position;
        // Exactly one of the two handlers may fire for a tap.
        EXPECT_EQ(elsewhere, !c.owner_tapped) << c.owner.toStdString() << " " << c.position;
    }
}

TEST_F(MyForumTest, RefusedPageEndsTheHeaderKeepsTheRowsAndAPullTriesAgain)
{
    logIn();
    // Has to be in place before the screen opens, since opening it starts the loads.
    backend.registerAction(QStringLiteral("/app/searchForumReply"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(109003, QStringLiteral("查询失败"));
    });
    // Not through hub(), whose wait needs rows in the third list, and here that list stays empty.
    auto *screen = show<KIVMyForumsViewController>(QStringLiteral("KIVMyForumsViewController"));
    KIVForumTableViewController *list = screen->vc3();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty() && !list->tableView()->isRefreshing(); }));
    EXPECT_EQ(alerts->shown().back().message, QStringLiteral("查询失败"));
    EXPECT_EQ(list->rowCount(), 0);
    // A refused page is not counted, so the next load asks for page 1 again and not for page 2.
    EXPECT_EQ(list->loader()->pageIndex(), 0);

    // Puts the regular answers back, so the pull below can succeed.
    registerMyForumActions(backend);
    list->tableView()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == 5; }));
    EXPECT_EQ(list->loader()->pageIndex(), 1);
    EXPECT_EQ(seen(QStringLiteral("searchForumReply")).last().fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
}
