/*
 * Drives the detail screen of a forum post and the reply writer it presents, and checks both what
 * they show and which requests they send. Most tests get a loaded screen from open(), act on it by
 * clicks, row taps or direct handler calls, then wait for a state or a request count before
 * reading the recorded fields. Logging in comes before open() wherever ownership matters, because
 * the signed-in user's id decides between the author's choices and those of other readers. Where a
 * request must not be sent, the test lets things settle before it counts.
 */
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "forum/FormattedTextView.h"
#include "forum/ForumTextDocuments.h"
#include "forum/KIVBBSDetailViewController.h"
#include "forum/KIVBBSWriteCommentsViewController.h"
#include "platform/widgets/ImageView.h"
#include "tests/forum/ForumTestSupport.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/PlaceholderTextViews.h"
#include "ui/SmallViews.h"

namespace {
// The reply text shown in a row (the views of earlier builds are hidden).
FormattedTextView *shownText(QWidget *cell)
{
    // isVisibleTo asks whether the view would show if the cell did, so the answer does not depend
    // on the window being on screen. The first match wins.
    for (QWidget *child : cell->findChildren<QWidget *>())
        if (auto *text = dynamic_cast<FormattedTextView *>(child); text && text->isVisibleTo(cell))
            return text;
    return nullptr;
}

QString counterText(KIVImageAndTitleView *view)
{
    // A missing view yields a text no counter has, so the comparison fails with a readable message
    // instead of a crash.
    return view ? view->titleLabel()->text() : QStringLiteral("<none>");
}
} // namespace

class ForumDetailTest : public ForumTest
{
protected:
    // Shows a post and waits until it can be used. The check inside is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value; after a timeout the caller still gets the
    // screen, perhaps without its data.
    KIVBBSDetailViewController *open(int forumId)
    {
        auto *detail = show<KIVBBSDetailViewController>(QStringLiteral("KIVBBSDetailViewController"),
                                                        {{QStringLiteral("forumId"), forumId}, {QStringLiteral("operationFlag"), 0}});
        EXPECT_TRUE(waitUntil([&] {
            // Three things have to be true together: the post has arrived, the cover is gone and
            // the first page of replies is no longer loading. Tests read forumDetail() and
            // dataArray() right after this.
            return detail->forumDetail() && !detail->isCovered() && !detail->replyLoader()->isLoading();
        }));
        return detail;
    }

    // The writer sits inside a navigation controller of its own, so two casts are needed. The
    // result is null when nothing is presented or another screen is on top.
    KIVBBSWriteCommentsViewController *presentedWriter(ViewController *from) const
    {
        auto *presented = dynamic_cast<NavigationController *>(from->presentedViewController());
        return presented ? dynamic_cast<KIVBBSWriteCommentsViewController *>(presented->topViewController()) : nullptr;
    }
};

TEST_F(ForumDetailTest, LoadsPostAndFirstRepliesOnEveryAppearance)
{
    logIn();
    auto *detail = open(1);
    EXPECT_EQ(detail->title(), QStringLiteral("详情"));
    EXPECT_EQ(seen(QStringLiteral("getForumDetail")).first().fields.value(QStringLiteral("p.id")), QStringLiteral("1"));
    const auto replies = seen(QStringLiteral("pageForumReply"));
    // Exactly one page is asked for on the first appearance; the count of 2 at the end builds on
    // this.
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first().fields.value(QStringLiteral("p.q.size")), QStringLiteral("20"));
    EXPECT_EQ(replies.first().fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));

    // Post 1 has four pictures: two rows of thumbnails; the third opens the browser there.
    const QList<ImageView *> thumbs = detail->thumbnails();
    // Thumbnails stand 100 apart from x 12, three to a row, with rows 90 apart from y 10. Index 2
    // is therefore at (212, 10) and index 3 wraps to (12, 100).
    ASSERT_EQ(thumbs.size(), 4);
    EXPECT_EQ(thumbs.at(2)->geometry(), QRect(212, 10, 90, 80));
    EXPECT_EQ(thumbs.at(3)->geometry(), QRect(12, 100, 90, 80));
    QTest::mouseClick(thumbs.at(2), Qt::LeftButton);
    ASSERT_NE(detail->photoBrowser(), nullptr);
    advance(400);
    // Pages count from 0, so the third thumbnail opens page 2 of 4.
    EXPECT_EQ(detail->photoBrowser()->page(), 2u);
    EXPECT_EQ(detail->photoBrowser()->pageCount(), 4u);
    detail->photoBrowser()->singleTap();
    advance(400);

    // Back from another screen: both are asked again.
    ScreenRegistry::push(detail, QStringLiteral("KIVMyRelationsViewController"), {}, false);
    nav->popViewController(false);
    ASSERT_TRUE(waitCount(QStringLiteral("getForumDetail"), 2));
    ASSERT_TRUE(waitCount(QStringLiteral("pageForumReply"), 2));
}

TEST_F(ForumDetailTest, LikeShowsTheLoadedCountWithTheNewStateAndSendsOneRequestAtATime)
{
    logIn(); // 张三 likes post 1, which three people like
    auto *detail = open(1);
    ASSERT_EQ(counterText(detail->likeBtnView()), QStringLiteral("3"));

    QTest::mouseClick(detail->likeBtnView(), Qt::LeftButton);
    // This click comes while the first request is under way and has to be ignored: a second
    // request would take the like back and forth.
    QTest::mouseClick(detail->likeBtnView(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !detail->likeState().inFlight(); }));
    settle();
    ASSERT_EQ(count(QStringLiteral("likeForum")), 1);
    // The user already likes the post, so the first click withdraws the like: "0" is sent and the
    // count goes from 3 to 2. The later click sends "1" and brings it back to 3.
    EXPECT_EQ(seen(QStringLiteral("likeForum")).first().fields.value(QStringLiteral("p.opt")), QStringLiteral("0"));
    EXPECT_EQ(counterText(detail->likeBtnView()), QStringLiteral("2"));

    // A page of replies rebuilds the row: the count stays what the user did.
    detail->tableView()->reloadData();
    EXPECT_EQ(counterText(detail->likeBtnView()), QStringLiteral("2"));

    QTest::mouseClick(detail->likeBtnView(), Qt::LeftButton);
    ASSERT_TRUE(waitCount(QStringLiteral("likeForum"), 2));
    ASSERT_TRUE(waitUntil([&] { return !detail->likeState().inFlight(); }));
    EXPECT_EQ(seen(QStringLiteral("likeForum")).last().fields.value(QStringLiteral("p.opt")), QStringLiteral("1"));
    EXPECT_EQ(counterText(detail->likeBtnView()), QStringLiteral("3"));
}

TEST_F(ForumDetailTest, OnlyARealOwnIdGetsTheAuthorsMenu)
{
    // Post 4 is anonymous (creator_id 0); post 1 is 张三's.
    auto *anonymous = open(4);
    EXPECT_FALSE(anonymous->hasAuthorMenu()) << "logged out, an anonymous post is nobody's own";
    EXPECT_TRUE(anonymous->authorButton()->text().startsWith(QStringLiteral("匿名: ")));
    // With this attribute the button lets mouse events pass through, so the name of an anonymous
    // author leads nowhere.
    EXPECT_TRUE(anonymous->authorButton()->testAttribute(Qt::WA_TransparentForMouseEvents));

    auto *other = open(1);
    EXPECT_FALSE(other->hasAuthorMenu());
    EXPECT_FALSE(other->authorButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Another author's name opens that user's page with the id from the post; the same click on
    // one's own post, below, opens the user's own relations screen instead.
    QTest::mouseClick(other->authorButton(), Qt::LeftButton);
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVUserDetailWithEntireActionViewController"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("userId")).toInt(), 1024);

    logIn();
    // The same post as before, opened again after the login: only the user has changed, and now
    // the menu is there.
    auto *own = open(1);
    EXPECT_TRUE(own->hasAuthorMenu());
    QTest::mouseClick(own->authorButton(), Qt::LeftButton);
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVMyRelationsViewController"));
}

TEST_F(ForumDetailTest, AuthorDeletesThePostAndTheScreenGoes)
{
    logIn();
    // The detail screen needs a screen beneath it to return to, so the test builds its own window
    // with this list as the root. The pointer is kept to recognise the list once the post is
    // deleted.
    auto *list = ScreenRegistry::make(QStringLiteral("KIVMyRelationsViewController"));
    window = std::make_unique<PhoneWindow>();
    nav = new NavigationController(list);
    window->setRootViewController(nav);
    window->show();
    ScreenRegistry::push(list, QStringLiteral("KIVBBSDetailViewController"), {{QStringLiteral("forumId"), 2}}, false);
    auto *detail = dynamic_cast<KIVBBSDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // The menu depends on the loaded post's author, so waiting for it also waits for the post.
    ASSERT_TRUE(waitUntil([&] { return detail->hasAuthorMenu(); }));

    detail->rightBBiClicked();
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().buttonTitles(), (QStringList{QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("取消")}));
    // The answer is an index into the titles checked above, so 0 is the delete button.
    sheets->answer(0);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == list; }));
    EXPECT_EQ(seen(QStringLiteral("delForum")).first().fields.value(QStringLiteral("p.id")), QStringLiteral("2"));
}

TEST_F(ForumDetailTest, FortyFiveRepliesLoadAsTwentyTwentyFiveThenStop)
{
    auto *detail = open(1);
    EXPECT_EQ(detail->dataArray().size(), 20);
    // Pages hold 20: the second brings the list to 40, and the third has only 5 left, which makes
    // 45.
    for (int expected : {40, 45}) {
        detail->tableView()->beginLoadingMore();
        ASSERT_TRUE(waitUntil([&] { return detail->dataArray().size() == expected; }));
    }
    settle();
    // A short last page means there is nothing more, so this attempt must not send a fourth
    // request. The settle before it lets the third load end, so that a load still running is not
    // what holds it back.
    detail->tableView()->beginLoadingMore();
    settle();
    const auto pages = seen(QStringLiteral("pageForumReply"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.at(1).fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    EXPECT_EQ(pages.at(2).fields.value(QStringLiteral("p.q.no")), QStringLiteral("3"));
}

TEST_F(ForumDetailTest, ReplyRowsShowTheirWholeTextAndAnonymousNamesTakeNoTaps)
{
    auto *detail = open(1);
    const QList<ForumReplyDetail> replies = detail->dataArray();
    // The first reply that answers someone and the first anonymous one; -1 means none was found,
    // and the checks after the loop stop the test then. Both can be the same row.
    int answering = -1;
    int anonymous = -1;
    for (int i = 0; i < replies.size(); ++i) {
        if (!replies.at(i).to_user.isEmpty() && answering < 0)
            answering = i;
        if (replies.at(i).creator_id <= 0 && anonymous < 0)
            anonymous = i;
    }
    ASSERT_GE(answering, 0);
    ASSERT_GE(anonymous, 0);

    for (int row : {answering, anonymous}) {
        // Section 1 holds the replies. The row is scrolled into view before its cell is asked for.
        detail->tableView()->scrollToRow({1, row});
        TableViewCell *cell = detail->tableView()->cellForRow({1, row});
        ASSERT_NE(cell, nullptr);
        FormattedTextView *text = shownText(cell);
        ASSERT_NE(text, nullptr);
        const ForumReplyDetail &reply = replies.at(row);
        EXPECT_EQ(text->text(), ForumText::replyText(reply.to_user, reply.cont).text);
        // The row is sized from the text it shows, and the text fits.
        EXPECT_GE(text->height(), ForumTextDocuments::height(text->document(), text->width()));
        // The row adds a fixed 50 to the height of its text, so a row sized from any other text
        // would show up here.
        EXPECT_EQ(cell->height(), text->height() + 50);
    }
    // Fetched anew after the loop, whose last step scrolled to this row.
    TableViewCell *cell = detail->tableView()->cellForRow({1, anonymous});
    for (QPushButton *name : cell->findChildren<QPushButton *>()) {
        if (name->isVisibleTo(cell)) {
            EXPECT_TRUE(name->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }
}

TEST_F(ForumDetailTest, OwnReplyOffersDeleteAndAnotherOpensTheWriter)
{
    logIn();
    auto *detail = open(1);
    int own = -1;
    int other = -1;
    // Finds the first reply by the signed-in user, whose id is 1024, and the first by another
    // named user. Anonymous replies have no positive id and match neither.
    for (int i = 0; i < detail->dataArray().size(); ++i) {
        const int creator = detail->dataArray().at(i).creator_id;
        if (creator == 1024 && own < 0)
            own = i;
        if (creator > 0 && creator != 1024 && other < 0)
            other = i;
    }
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0);

    // The id is noted before the deletion, because afterwards the row number belongs to another
    // reply or to none.
    const int ownId = detail->dataArray().at(own).lId;
    detail->tableView()->tapRow({1, own});
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().buttonTitles(), (QStringList{QStringLiteral("删除"), QStringLiteral("取消")}));
    sheets->answer(0);
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(detail->dataArray().begin(), detail->dataArray().end(),
                            [&](const ForumReplyDetail &r) { return r.lId == ownId; });
    }));
    EXPECT_EQ(seen(QStringLiteral("delForumReply")).first().fields.value(QStringLiteral("p.id")), QString::number(ownId));

    // The deletion has changed the list, so the row found earlier may no longer be right and is
    // looked up again.
    other = int(std::find_if(detail->dataArray().begin(), detail->dataArray().end(),
                             [](const ForumReplyDetail &r) { return r.creator_id > 0 && r.creator_id != 1024; })
                - detail->dataArray().begin());
    const ForumReplyDetail answered = detail->dataArray().at(other);
    detail->tableView()->tapRow({1, other});
    auto *writer = presentedWriter(detail);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->operationFlag(), 1);
    // The writer has to carry the id of the reply that was tapped and its author's id, since the
    // new reply answers that one and not the post.
    EXPECT_EQ(writer->commentsId(), answered.lId);
    EXPECT_EQ(writer->toUserId(), answered.creator_id);
    EXPECT_EQ(writer->forumId(), 1);
}

TEST_F(ForumDetailTest, WriterKeepsOneHundredUnitsAndSendsOneReply)
{
    logIn();
    auto *detail = open(3);
    // Noted before the writer opens, to compare with the count loaded after sending.
    const int before = detail->forumDetail()->reply;
    QTest::mouseClick(detail->replyBtnView(), Qt::LeftButton);
    auto *writer = presentedWriter(detail);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->title(), QStringLiteral("添加评论"));

    // Of 120 characters 100 stay, which leaves 0 and turns the counter red. Deleting one makes it
    // 99 with 1 left, and the red goes.
    writer->commentTextView()->insertPlainText(QString(120, QChar(0x5b57)));
    EXPECT_EQ(writer->commentTextView()->toPlainText().size(), 100);
    EXPECT_EQ(writer->textLabel()->text(), QStringLiteral("还能输入0个字"));
    EXPECT_EQ(writer->textLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    writer->commentTextView()->textCursor().deletePreviousChar();
    EXPECT_EQ(writer->textLabel()->text(), QStringLiteral("还能输入1个字"));
    EXPECT_NE(writer->textLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));

    writer->anonymousSwitch()->setChecked(true);
    writer->rightBBiClicked();
    // The second tap must not send the reply again; the count of 1 below proves it.
    writer->rightBBiClicked();
    ASSERT_TRUE(waitUntil([&] { return detail->presentedViewController() == nullptr; }));
    ASSERT_EQ(count(QStringLiteral("addForumReply")), 1);
    const auto sent = seen(QStringLiteral("addForumReply")).first().fields;
    EXPECT_EQ(sent.value(QStringLiteral("p.forumReply.forum_id")), QStringLiteral("3"));
    // "0" says that the reply is to the post itself and not to another reply.
    EXPECT_EQ(sent.value(QStringLiteral("p.forumReply.to_replyid")), QStringLiteral("0"));
    EXPECT_EQ(sent.value(QStringLiteral("p.forumReply.is_hide")), QStringLiteral("1"));
    EXPECT_EQ(sent.value(QStringLiteral("p.forumReply.cont")).size(), 99);

    // Shown again: the post and its first page come back with the new, anonymous reply.
    ASSERT_TRUE(waitUntil([&] {
        // The writer's closing makes the detail screen load again. The reply count alone could
        // change while the replies are still on their way, so the second page request and an idle
        // loader are awaited too.
        return detail->forumDetail()->reply == before + 1 && count(QStringLiteral("pageForumReply")) == 2
               && !detail->replyLoader()->isLoading();
    }));
    // The newest reply comes first. Being anonymous, it carries id 0 and a name cut to its first
    // character and two asterisks, even for its own writer.
    const ForumReplyDetail newest = detail->dataArray().first();
    EXPECT_EQ(newest.creator_id, 0);
    EXPECT_EQ(newest.creator, QStringLiteral("张**"));
}

TEST_F(ForumDetailTest, WriterStaysWithItsTextWhenTheReplyIsRefused)
{
    logIn();
    auto *detail = open(3);
    detail->replyBtnClicked();
    auto *writer = presentedWriter(detail);
    ASSERT_NE(writer, nullptr);
    // The writer sends the empty text all the same, as the count of 1 at the end shows, so the
    // refusal comes with the answer and has to be waited for.
    writer->rightBBiClicked(); // empty text
    ASSERT_TRUE(waitUntil([&] { return !writer->isSending(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("评论内容不能为空")});
    // The same writer has to be there still, with its button on again, so that the user can
    // correct the text and retry.
    EXPECT_EQ(presentedWriter(detail), writer);
    EXPECT_TRUE(writer->submitButton()->isEnabled());
    writer->leftBBiClicked();
    EXPECT_EQ(detail->presentedViewController(), nullptr);
    EXPECT_EQ(count(QStringLiteral("addForumReply")), 1);
}

TEST_F(ForumDetailTest, LoggedOutAnAnonymousReplyIsNobodysOwn)
{
    auto *detail = open(1);
    const auto it = std::find_if(detail->dataArray().begin(), detail->dataArray().end(),
                                 [](const ForumReplyDetail &r) { return r.creator_id <= 0; });
    ASSERT_NE(it, detail->dataArray().end());
    // Without a login the tap has to open the writer for this reply. An id of 0 must not pass for
    // the reader's own, or anyone logged out would be offered to delete it.
    detail->tableView()->tapRow({1, int(it - detail->dataArray().begin())});
    EXPECT_TRUE(sheets->shown().empty()) << "no delete sheet for an anonymous reply";
    ASSERT_NE(presentedWriter(detail), nullptr);
    EXPECT_EQ(presentedWriter(detail)->commentsId(), it->lId);
}
