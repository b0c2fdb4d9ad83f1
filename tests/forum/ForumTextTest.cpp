/*
 * Checks the forum's text, like-count and layout rules as plain values, with no screen and no back
 * end. Zones and clocks are passed in, so results don't depend on the machine's own time. Lengths
 * and link ranges are counted in UTF-16 units, as QString does, and the document test relies on
 * the same positions that the reply text reports. The like tests follow a fixed order of load,
 * begin and finish, while the layout tests compare rectangles worked out from a width, text
 * heights and a picture count.
 */
#include <QDateTime>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "core/util/Clock.h"
#include "forum/ForumLikeState.h"
#include "forum/ForumPostLayout.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "forum/ForumTextDocuments.h"

#include <gtest/gtest.h>

// Milliseconds are cut off, never rounded up: both 1 ms and 999 ms before midnight still belong to
// 1 December. A zero time is not treated as missing and gives the first day of 1970.
TEST(ForumText, ListDateDropsTheMillisecondsInTheDeviceZone)
{
    const QTimeZone china(8 * 3600);
    const qint64 midnight = QDateTime(QDate(2026, 12, 2), QTime(0, 0), china).toMSecsSinceEpoch();
    struct Case
    {
        qint64 ms;
        const char *date;
    } cases[] = {{midnight - 1, "2026.12.01"}, {midnight - 999, "2026.12.01"}, {midnight, "2026.12.02"}, {0, "1970.01.01"}};
    for (const Case &c : cases)
        EXPECT_EQ(ForumText::listDate(c.ms, china), QLatin1String(c.date)) << c.ms;
}

// The link starts after the two characters of 回复 and ends before the first blank. A name without a
// blank therefore takes its colon along (王五:), while Li Lei is marked only as Li. Without a name
// the text is a blank plus the content, and the link is empty.
TEST(ForumText, ReplyTextMarksTheNameUpToTheFirstBlank)
{
    struct Case
    {
        QString toUser, cont, text, link;
    } cases[] = {
        {{}, QStringLiteral("好"), QStringLiteral(" 好"), {}},
        {QStringLiteral("王五"), QStringLiteral("同感"), QStringLiteral("回复王五: 同感"), QStringLiteral("王五:")},
        {QStringLiteral("Li Lei"), QStringLiteral("ok"), QStringLiteral("回复Li Lei: ok"), QStringLiteral("Li")},
        {QStringLiteral("<b>x</b>"), QStringLiteral("&amp;"), QStringLiteral("回复<b>x</b>: &amp;"), QStringLiteral("<b>x</b>:")},
    };
    for (const Case &c : cases) {
        const ForumText::ReplyText reply = ForumText::replyText(c.toUser, c.cont);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_EQ(reply.text.mid(reply.linkStart, reply.linkLength), c.link) << qPrintable(c.text);
    }
}

TEST(ForumText, ReplyDocumentColoursOnlyTheLinkAndKeepsMarkupAsText)
{
    QTextDocument document;
    ForumTextDocuments::fillReply(&document, ForumText::replyText(QStringLiteral("<i>王五</i>"), QStringLiteral("<b>hi</b>")));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("回复<i>王五</i>: <b>hi</b>"));
    auto colourAt = [&](int position) {
        QTextCursor cursor(&document);
        // A cursor reports the format of the character before it, so looking at character n means
        // standing at n + 1.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    };
    EXPECT_EQ(colourAt(0), QColor(Qt::black));
    // Characters 0 and 1 are 回复, so 2 is the first one of the name.
    EXPECT_EQ(colourAt(2), ForumStyle::kLink);
    EXPECT_EQ(colourAt(int(QStringLiteral("回复<i>王五</i>").size())), ForumStyle::kLink); // the colon
    // The prefix is 13 units long, 2 + 9 for the name with its tags + 2 for colon and blank, so
    // position 13 is the first character of the content.
    EXPECT_EQ(colourAt(int(QStringLiteral("回复<i>王五</i>: ").size())), QColor(Qt::black));
}

// A reply holds at most 100 UTF-16 units, and an emoji takes two. After 99 letters the emoji would
// be cut in half at 100, so it is dropped whole and 99 units stay; after 98 letters it just fits.
TEST(ForumText, ReplyLimitNeverSplitsASurrogatePair)
{
    const QString emoji = QString::fromUtf8("😀");
    ASSERT_EQ(emoji.size(), 2);
    struct Case
    {
        QString in;
        qsizetype kept;
        int remaining;
    } cases[] = {
        {QString(120, QLatin1Char('a')), 100, 0},
        {QString(100, QLatin1Char('a')), 100, 0},
        {QString(99, QLatin1Char('a')), 99, 1},
        {QString(99, QLatin1Char('a')) + emoji + QStringLiteral("b"), 99, 0},
        {QString(98, QLatin1Char('a')) + emoji + QStringLiteral("b"), 100, 0},
    };
    for (const Case &c : cases) {
        const QString kept = ForumText::limitReply(c.in);
        EXPECT_EQ(kept.size(), c.kept) << c.in.size();
        EXPECT_TRUE(c.in.startsWith(kept));
        EXPECT_FALSE(!kept.isEmpty() && kept.back().isHighSurrogate());
        // The remainder is worked out from the typed text, not from the kept part. That is why the
        // case that keeps 99 units has 0 left: its input is 102 units long.
        EXPECT_EQ(ForumText::remainingUnits(c.in), c.remaining);
    }
    EXPECT_EQ(ForumText::remainingText(0), QStringLiteral("还能输入0个字"));
}

// One leading slash is dropped before the path is joined to the base. A full address, a path
// starting with two slashes and a path with .. steps give an empty string, as does an empty path.
TEST(ForumText, PictureAddressesArePlainRelativePathsOnTheBase)
{
    qputenv("EXH_BASE_URL", "http://base.example/");
    struct Case
    {
        QString path, url;
    } cases[] = {
        {QStringLiteral("pic/forum/1_1.png"), QStringLiteral("http://base.example/pic/forum/1_1.png")},
        {QStringLiteral("/pic/forum/1_1.png"), QStringLiteral("http://base.example/pic/forum/1_1.png")},
        {QString(), QString()},
        {QStringLiteral("http://evil.example/x.png"), QString()},
        {QStringLiteral("//evil.example/x.png"), QString()},
        {QStringLiteral("pic/../../etc/passwd"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ForumText::pictureUrl(c.path), c.url) << qPrintable(c.path);
    // The variable belongs to the whole process, so it is removed before other tests run.
    qunsetenv("EXH_BASE_URL");
}

TEST(ForumText, CountsAndNames)
{
    EXPECT_EQ(ForumText::typeCounts(0, 12345), QStringLiteral("主题: 0   回复: 12345"));
    EXPECT_EQ(ForumText::authorLine(QStringLiteral("王五"), QStringLiteral("蓝海")), QStringLiteral("王五 蓝海"));
    EXPECT_EQ(ForumText::anonymousAuthor(QStringLiteral("王**")), QStringLiteral("匿名: 王**"));
}

// The first time lies 29.001 seconds back and counts as just now; the second lies 600 seconds
// back, which is 600 / 60 = 10 minutes.
TEST(ForumText, ReplyTimeIsRelativeToTheClock)
{
    const QTimeZone zone(8 * 3600);
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0), zone);
    TestClock clock(now, zone);
    EXPECT_EQ(ForumText::replyTime(now.addSecs(-30).toMSecsSinceEpoch() + 999, clock), QStringLiteral("刚刚"));
    EXPECT_EQ(ForumText::replyTime(now.addSecs(-600).toMSecsSinceEpoch(), clock), QStringLiteral("10分钟前"));
}

// The shown count is the loaded count with the loaded like taken out and the current one put in.
// Loaded with 3 and liked, it shows 3 - 1 + 0 = 2 after unliking and 3 - 1 + 1 = 3 after liking
// again. begin() gives the wanted new state, or nothing while a request is open, and finish()
// applies it only on success.
TEST(ForumLikeState, CountIsTheLoadedCountWithTheCurrentStateSwapped)
{
    ForumLikeState like;
    like.load(3, 1);
    EXPECT_EQ(like.shownCount(), 3);
    auto unlike = like.begin();
    ASSERT_TRUE(unlike);
    EXPECT_FALSE(unlike->like);
    EXPECT_FALSE(like.begin()) << "a second tap while the first is on its way sends nothing";
    like.finish(*unlike, true);
    EXPECT_EQ(like.shownCount(), 2);
    EXPECT_FALSE(like.isLiked());
    auto again = like.begin();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->like);
    like.finish(*again, false);
    EXPECT_EQ(like.shownCount(), 2) << "a refused like changes nothing";
    // A refused request must also free the state, or no further tap could begin.
    again = like.begin();
    like.finish(*again, true);
    EXPECT_EQ(like.shownCount(), 3);
}

// A new load makes the open request outdated. If its reply were still applied as a flip, the post
// would become unliked and show 6 - 1 = 5.
TEST(ForumLikeState, AReplyForAnEarlierLoadDoesNotFlipTheNewOne)
{
    ForumLikeState like;
    like.load(5, 0);
    const auto request = like.begin();
    like.load(6, 1); // the post came again, already liked
    like.finish(*request, true);
    EXPECT_TRUE(like.isLiked());
    EXPECT_EQ(like.shownCount(), 6);
    EXPECT_FALSE(like.inFlight());
}

// Rows are the picture count divided by three, rounded up, and each adds 100 to the height. Four
// pictures make two rows, so the post is 60 + 140 + 200 = 400 high and the likes start at 60 + 80
// + 200 = 340.
TEST(ForumPostLayout, PicturesMakeRowsOfThreeAndPushTheCountersDown)
{
    struct Case
    {
        int pictures, rows;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {9, 3}};
    for (const Case &c : cases) {
        const ForumPostLayout l = ForumPostLayout::make(320, 60, 60, c.pictures);
        EXPECT_EQ(l.pictureRows, c.rows);
        EXPECT_EQ(l.rowHeight, 60 + 140 + 100 * c.rows);
        EXPECT_EQ(l.likes.y(), 60 + 80 + 100 * c.rows);
        EXPECT_EQ(l.likes.x(), 220);
        // Thumbnails are placed relative to the wall, so they are compared with a rectangle of the
        // wall's size at 0, 0.
        for (const QRect &thumb : l.thumbnails)
            EXPECT_TRUE(QRect(QPoint(0, 0), l.wall.size()).contains(thumb)) << c.pictures;
    }
    const ForumPostLayout five = ForumPostLayout::make(320, 40, 40, 5);
    EXPECT_EQ(five.thumbnails.at(2), QRect(212, 10, 90, 80));
    // Index 4 is the second column of the second row: one step of 100 left of index 2 and one step
    // of 90 below it.
    EXPECT_EQ(five.thumbnails.at(4), QRect(112, 100, 90, 80));
    EXPECT_EQ(five.wall.y(), 40 + 70);
}

TEST(ForumPostLayout, ATallerTitlePushesEverythingBelowItDown)
{
    const ForumPostLayout usual = ForumPostLayout::make(320, 60, 60, 4);
    // The last argument is the title's height. The usual height is 40, so 52 moves what lies below
    // by 12, and a smaller value such as 30 is raised to 40.
    const ForumPostLayout tall = ForumPostLayout::make(320, 60, 60, 4, 52);
    EXPECT_EQ(tall.title.height(), 52);
    for (const auto &[before, after] : {std::pair{usual.date, tall.date}, {usual.author, tall.author}, {usual.content, tall.content},
                                        {usual.wall, tall.wall}, {usual.likes, tall.likes}})
        EXPECT_EQ(after, before.translated(0, 12));
    EXPECT_EQ(tall.rowHeight, usual.rowHeight + 12);
    EXPECT_GE(tall.date.top(), tall.title.bottom()) << "the date row starts under the title";
    EXPECT_EQ(ForumPostLayout::make(320, 60, 60, 4, 30).title.height(), 40) << "never shorter than its first height";
}
