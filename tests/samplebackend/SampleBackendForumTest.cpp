/*
 * Drives the forum actions through the app's client and reads the results back through other
 * actions, so a change is judged by what a user would then see. Two small readers take the code
 * and the list out of a reply, and the fixture class adds a login as well as short forms for
 * reading a post and answering it. Who is asking depends solely on the cookie in the store, which
 * a test swaps to change users. The posts and totals expected here come from the back end's own
 * fixtures, while replies and likes are made by the tests and build on one another within a test.
 */
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/net/SessionKeys.h"
#include "tests/samplebackend/SampleBackendFixture.h"

namespace {
// A missing code reads as 0, and so does the empty body left by a transport failure.
int code(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("code")).toInt();
}

// Gives an empty array when a member is missing, and a loop over that checks nothing; tests that
// depend on rows check the size first.
QJsonArray listOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray();
}
} // namespace

class SampleBackendForumTest : public SampleBackendFixture
{
protected:
    // Replaces the cookie in the store, so a second call with another id changes the user for the
    // requests that follow.
    void logIn(qint64 userId)
    {
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(userId));
    }
    // Reading a post this way also counts as a view and raises its click number by one.
    QJsonObject detail(int id) { return call("getForumDetail", {{"p.id", QString::number(id)}}).value("data").toObject(); }
    // A toReply of 0 answers the post itself; otherwise it is the id of a reply under the same
    // post. With hide set, the author is masked.
    QJsonObject reply(int forumId, int toReply, const QString &text, bool hide = false)
    {
        return call("addForumReply", {{"p.forumReply.forum_id", QString::number(forumId)},
                                      {"p.forumReply.to_replyid", QString::number(toReply)},
                                      {"p.forumReply.cont", text},
                                      {"p.forumReply.is_hide", hide ? "1" : "0"}});
    }
};

TEST_F(SampleBackendForumTest, TypesCountTheirPostsAndRepliesAndNeverUseIdOne)
{
    const QJsonArray types = call("listForumType", {}).value("data").toArray();
    ASSERT_EQ(types.size(), 5);
    int topics = 0;
    for (const QJsonValue &t : types) {
        EXPECT_NE(t["id"].toInt(), 1);
        EXPECT_TRUE(t["logo"].toString().startsWith("pic/forumtype/"));
        topics += t["topic"].toInt();
    }
    // The posts of the five types add up to all 40, so none is counted twice or left out.
    EXPECT_EQ(topics, 40);
}

TEST_F(SampleBackendForumTest, SearchPagesNewestFirstWithTheTotal)
{
    const QJsonObject first = call("searchForum", {{"p.opt", "1"}, {"p.id", "2"}, {"p.q.no", "1"}, {"p.q.size", "5"}});
    // The total covers all matches, not the page: 8 posts at 5 a page give 5 rows here and 3 on
    // page 2.
    EXPECT_EQ(first["data"]["total"].toInt(), 8);
    const QJsonArray rows = listOf(first);
    ASSERT_EQ(rows.size(), 5);
    // Starts at the second row to compare it with the one before; equal times are allowed.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i - 1]["createtime"].toInteger(), rows[i]["createtime"].toInteger());
    EXPECT_EQ(listOf(call("searchForum", {{"p.opt", "1"}, {"p.id", "2"}, {"p.q.no", "2"}, {"p.q.size", "5"}})).size(), 3);

    // By author name: never an anonymous post, whose author is masked.
    for (const QJsonValue &row : listOf(call("searchForum", {{"p.opt", "4"}, {"p.q.k", "张"}, {"p.q.no", "1"}, {"p.q.size", "50"}})))
        EXPECT_EQ(row["creator"].toString(), QStringLiteral("张三"));
    for (const QJsonValue &row : listOf(call("searchForum", {{"p.opt", "3"}, {"p.q.k", "物流"}, {"p.q.no", "1"}, {"p.q.size", "50"}})))
        EXPECT_TRUE(row["title"].toString().contains("物流"));
}

TEST_F(SampleBackendForumTest, AnonymousPostsAndRepliesGiveOutNoAuthor)
{
    const QJsonObject post = detail(4);
    // Id, name and organisation are all hidden, since any one of them could give the author away.
    EXPECT_EQ(post["creator_id"].toInt(), 0);
    EXPECT_TRUE(post["creator"].toString().endsWith("**"));
    EXPECT_EQ(post["org"].toString(), QString());

    logIn(1024);
    ASSERT_EQ(code(reply(4, 0, "匿名回复", true)), 0);
    // Replies come newest first, so the one just written is at index 0.
    const QJsonObject newest = listOf(call("getForumReplyDetail", {{"p.id", "4"}, {"p.q.no", "1"}, {"p.q.size", "20"}}))[0].toObject();
    EXPECT_EQ(newest["cont"].toString(), QStringLiteral("匿名回复"));
    EXPECT_EQ(newest["creator_id"].toInt(), 0);
    // 张三 becomes 张**: two stars for one hidden character, so the mask does not show the name's
    // length.
    EXPECT_EQ(newest["creator"].toString(), QStringLiteral("张**"));
    EXPECT_EQ(newest["avatar"].toString(), QString());
}

TEST_F(SampleBackendForumTest, LikesCountOncePerUserAndViewsCount)
{
    // This read is itself a view, and the next one has to report exactly one more.
    const int views = detail(5)["click"].toInt();
    EXPECT_EQ(detail(5)["click"].toInt(), views + 1);
    EXPECT_EQ(code(call("likeForum", {{"p.id", "5"}, {"p.opt", "1"}})), 100000) << "liking needs a login";

    logIn(1024);
    const int likes = detail(5)["like"].toInt();
    // The second like is accepted with code 0 but adds nothing, so the count rises by one in all.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(code(call("likeForum", {{"p.id", "5"}, {"p.opt", "1"}})), 0);
    EXPECT_EQ(detail(5)["like"].toInt(), likes + 1);
    EXPECT_EQ(detail(5)["liked"].toInt(), 1);
    // Option 0 takes the like back, and the count returns to where it began.
    ASSERT_EQ(code(call("likeForum", {{"p.id", "5"}, {"p.opt", "0"}})), 0);
    EXPECT_EQ(detail(5)["like"].toInt(), likes);
    EXPECT_EQ(detail(5)["liked"].toInt(), 0);
}

TEST_F(SampleBackendForumTest, RepliesAreCheckedAndOnlyAuthorsDelete)
{
    logIn(1024);
    // Serves twice: its first id is a reply that does not belong to post 2, and its rows supply a
    // reply by somebody else.
    const QJsonArray ofPostOne = listOf(call("getForumReplyDetail", {{"p.id", "1"}, {"p.q.no", "1"}, {"p.q.size", "20"}}));
    ASSERT_FALSE(ofPostOne.isEmpty());
    // Post 999 does not exist (109001), and a reply under post 1 cannot be answered under post 2
    // (109002). An empty text and one of 101 characters are refused (109003), while 100 characters
    // are just accepted.
    struct Case
    {
        int forum, to;
        QString text;
        int code;
    } cases[] = {
        {999, 0, "好", 109001},
        {2, ofPostOne[0]["id"].toInt(), "好", 109002},
        {2, 0, "", 109003},
        {2, 0, QString(101, QChar(0x5b57)), 109003},
        {2, 0, QString(100, QChar(0x5b57)), 0},
    };
    // The last case succeeds and leaves the reply that is fetched and deleted below, so it has to
    // stay the newest on post 2.
    for (const Case &c : cases)
        EXPECT_EQ(code(reply(c.forum, c.to, c.text)), c.code) << c.forum << " " << c.text.size();

    // 张三 may delete his reply and his post 2, not someone else's.
    const QJsonObject own = listOf(call("getForumReplyDetail", {{"p.id", "2"}, {"p.q.no", "1"}, {"p.q.size", "20"}}))[0].toObject();
    int someoneElses = 0;
    // An anonymous reply shows the author id 0 and is passed over, as it does not tell whose it
    // is.
    for (const QJsonValue &r : ofPostOne)
        if (r["creator_id"].toInt() > 0 && r["creator_id"].toInt() != 1024)
            someoneElses = r["id"].toInt();
    EXPECT_EQ(code(call("delForumReply", {{"p.id", QString::number(someoneElses)}})), 109004);
    EXPECT_EQ(code(call("delForumReply", {{"p.id", QString::number(own["id"].toInt())}})), 0);
    EXPECT_EQ(code(call("delForum", {{"p.id", "3"}})), 109004);
    EXPECT_EQ(code(call("delForum", {{"p.id", "2"}})), 0);
    // A deleted post is answered with the same code as one that never existed.
    EXPECT_EQ(code(call("getForumDetail", {{"p.id", "2"}})), 109001);
}

TEST_F(SampleBackendForumTest, PicturesAreDrawnOnRequest)
{
    // Pictures are plain downloads and not actions of the client, so they are fetched without it.
    QNetworkAccessManager network;
    for (const QString &path : {QStringLiteral("pic/forum/1_1.png"), QStringLiteral("pic/forumtype/2.png"), QStringLiteral("pic/exh/3.png")}) {
        QNetworkReply *got = network.get(QNetworkRequest(QUrl(backend.baseUrl() + path)));
        ASSERT_TRUE(waitUntil([&] { return got->isFinished(); }));
        EXPECT_EQ(got->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << qPrintable(path);
        // Decoding the bytes shows that a real picture came, which the status alone would not.
        EXPECT_TRUE(QImage::fromData(got->readAll()).width() > 0) << qPrintable(path);
        got->deleteLater();
    }
}

TEST_F(SampleBackendForumTest, OwnForumListsSplitRepliesToMeFromMine)
{
    // A page of 100 holds the whole list, so the sizes below can be compared with totals.
    const HttpParams all{{"p.q.no", "1"}, {"p.q.size", "100"}, {"p.q.k", ""}};
    EXPECT_NE(code(call("searchMyForum", all)), 0);

    logIn(1024);
    const QJsonObject posts = call("searchMyForum", all);
    EXPECT_EQ(code(posts), 0);
    // The own list holds the anonymous post too: it is the user's own.
    EXPECT_EQ(posts.value("data").toObject().value("total").toInt(), 14);
    bool anonymousListed = false;
    // Looks for post 34, the anonymous one, anywhere in the list.
    for (const QJsonValue &row : listOf(posts))
        anonymousListed |= row.toObject().value("id").toInt() == 34;
    EXPECT_TRUE(anonymousListed);

    // Both users answer post 1, so the two lists can be told apart by text.
    ASSERT_EQ(code(reply(1, 0, QStringLiteral("自己的回复"))), 0);
    logIn(2001);
    ASSERT_EQ(code(reply(1, 0, QStringLiteral("别人的回复"))), 0);
    // Back to 张三, or the lists below would be those of 2001.
    logIn(1024);

    // The two action names are easily confused: searchMyForumReply lists what others answered to
    // the user, searchForumReply what he wrote himself.
    const QJsonArray toMe = listOf(call("searchMyForumReply", all));
    const QJsonArray mine = listOf(call("searchForumReply", all));
    ASSERT_FALSE(toMe.isEmpty());
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_EQ(toMe.first().toObject().value("cont").toString(), QStringLiteral("别人的回复"));
    EXPECT_EQ(mine.first().toObject().value("cont").toString(), QStringLiteral("自己的回复"));
    for (const QJsonValue &v : toMe) {
        const QJsonObject row = v.toObject();
        EXPECT_NE(row.value("creator_id").toInt(), 1024);
        // His answer to his own post counts as his and must not appear among the replies to him.
        EXPECT_NE(row.value("cont").toString(), QStringLiteral("自己的回复"));
        EXPECT_FALSE(row.value("title").toString().isEmpty());
    }
    for (const QJsonValue &v : mine)
        EXPECT_EQ(v.toObject().value("creator_id").toInt(), 1024);

    const QJsonObject page2 = call("searchForumReply", {{"p.q.no", "2"}, {"p.q.size", "5"}, {"p.q.k", ""}});
    EXPECT_EQ(page2.value("data").toObject().value("total").toInt(), mine.size());
    // Page 2 at 5 a page begins at index 5 of the full list, since (2 - 1) * 5 = 5.
    EXPECT_EQ(listOf(page2).first(), mine.at(5));
}
