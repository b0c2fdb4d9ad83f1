// "展会签证" and "门票详情": what the list asks for page by page and per tab, its rows and
// empty state, and the e-ticket code the detail draws.
#include "ServicesTestSupport.h"

#include <algorithm>

#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "core/util/QrCodeReader.h"
#include "core/util/QrPayload.h"
#include "services/KIVExhTicketsRootViewController.h"
#include "services/KIVSceneViewController.h"
#include "services/KIVTicketDetailViewController.h"
#include "services/KIVTicketTableViewCell.h"
#include "services/KIVTicketsListViewController.h"
#include "ui/PagedListLoader.h"
#include "ui/SegmentView.h"

namespace {
// Each test gets a new fixture and so a new back end, which means request counts start at zero and
// add up over the whole test.
class TicketsTest : public ServicesTest
{
protected:
    // Opens the list and waits for its first page.
    KIVTicketsListViewController *openList()
    {
        auto *list = open<KIVTicketsListViewController>(KIVTicketsListViewController::kScreenName);
        if (!list)
            return nullptr;
        // 8 * 3600 seconds is UTC+8. Fixing the zone keeps the validity dates in the rows from
        // depending on the machine that runs the test.
        list->setTimeZone(QTimeZone(8 * 3600));
        // This is EXPECT because GoogleTest's fatal assertions need a function returning void. The
        // list is therefore returned even if its first page never settled, and the checks in the
        // test then fail on its contents.
        EXPECT_TRUE(settled(list, 1));
        return list;
    }

    // Waits until exactly that many page requests have arrived since the test began and the loader
    // is idle. The count is a running total, not the number since the last wait: opening makes 1,
    // a tab change 2, loading more 3. Both conditions are needed, since the back end sees a
    // request before the list has handled the reply.
    bool settled(KIVTicketsListViewController *list, int sent)
    {
        return waitUntil([&] {
            return backend.requests(QStringLiteral("/app/pageExhTicket")).size() == sent && !list->loader().isLoading();
        });
    }

    QList<int> ids(const KIVTicketsListViewController *list) const
    {
        // Keeps the order of the list, so comparisons check the sorting as well as the contents.
        QList<int> out;
        for (const ExhTicketDetail &t : list->dataArray())
            out << t.lId;
        return out;
    }

    // Needs at least one page request to have arrived, as last() may not be called on an empty
    // list.
    SampleBackend::Seen lastRequest() const { return backend.requests(QStringLiteral("/app/pageExhTicket")).last(); }
};

// Opening the list selects the valid tab without a click. The test follows that first request
// through to the rows and then to the detail screen that a tapped row opens.
TEST_F(TicketsTest, ValidTabAsksForPageOneOfValidTicketsAndShowsThem)
{
    KIVTicketsListViewController *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("展会签证"));

    const SampleBackend::Seen sent = lastRequest();
    EXPECT_EQ(sent.fields.value(QStringLiteral("p.q.opt")), QStringLiteral("1"));
    EXPECT_EQ(sent.fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
    EXPECT_EQ(sent.fields.value(QStringLiteral("p.q.size")), QStringLiteral("5"));
    // These fields must be sent, but empty. Reading a missing field also gives an empty string, so
    // its presence is checked separately.
    for (const char *empty : {"p.q.k", "p.q.sort", "p.q.ts", "p.q.lon", "p.q.lat"}) {
        EXPECT_TRUE(sent.fields.contains(QLatin1String(empty))) << empty;
        EXPECT_TRUE(sent.fields.value(QLatin1String(empty)).isEmpty()) << empty;
    }

    EXPECT_EQ(ids(list), (QList<int>{9, 10, 11}));
    EXPECT_FALSE(list->noDataView()->isVisible());
    list->tableView()->reloadData();
    auto *cell = dynamic_cast<KIVTicketTableViewCell *>(list->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("2026第十二届中国国际工业博览会"));
    EXPECT_EQ(cell->subtitleLabel()->text(), QStringLiteral("有效期: 2026.12.15 - 2026.12.19"));
    EXPECT_EQ(cell->subtitleLabel01()->text(), QStringLiteral("注:此门票请在规定时间内使用，过期作废"));
    // With plain text, a title containing markup is shown as written instead of being interpreted
    // by the label.
    EXPECT_EQ(cell->titleLabel()->textFormat(), Qt::PlainText);
    grab(window.get(), QStringLiteral("tickets_valid.png"));

    // Sections, not rows, index the tickets: the third opens ticket 11 as a valid one.
    list->tableView()->tapRow({2, 0});
    auto *detail = dynamic_cast<KIVTicketDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // The third ticket in the order 9, 10, 11. The checks below show that the row hands over its
    // exhibition, action, title and date line along with the id.
    EXPECT_EQ(detail->lId, 11);
    EXPECT_EQ(detail->exhibitionId, 103);
    EXPECT_EQ(detail->actionId, 5);
    // The flag follows the tab the ticket was opened from: 1 for valid here, 2 for expired in the
    // next test.
    EXPECT_EQ(detail->operationFlag, 1);
    EXPECT_EQ(detail->myTitle, QStringLiteral("2026第二十届中国电子信息博览会"));
    EXPECT_EQ(detail->dateTitle, QStringLiteral("有效期: 2026.12.29 - 2027.01.02"));
}

// User 1024 has six expired tickets and a page holds five, so page one brings 3 to 7 and page two
// only 8. After that 5 + 1 reaches the total and loading more must send nothing.
TEST_F(TicketsTest, ExpiredTabPagesUntilTheTotalAndOpensTicketsAsExpired)
{
    KIVTicketsListViewController *list = openList();
    ASSERT_NE(list, nullptr);
    // Tag 11 is the expired tab. The click alone sends the second request, starting again from
    // page one.
    list->pageSegment()->btnClick(list->pageSegment()->buttonWithTag(11));
    ASSERT_TRUE(settled(list, 2));
    EXPECT_EQ(lastRequest().fields.value(QStringLiteral("p.q.opt")), QStringLiteral("2"));
    EXPECT_EQ(lastRequest().fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
    // The new tab replaces the rows: the valid tickets 9, 10 and 11 are gone.
    EXPECT_EQ(ids(list), (QList<int>{3, 4, 5, 6, 7}));

    list->loadMoreData();
    ASSERT_TRUE(settled(list, 3));
    EXPECT_EQ(lastRequest().fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    EXPECT_EQ(lastRequest().fields.value(QStringLiteral("p.q.opt")), QStringLiteral("2"));
    // Loading more appends to the rows already there, and the request keeps the tab's option.
    EXPECT_EQ(ids(list), (QList<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(list->tableView()->isLoadingMore());

    // All six are here: no third page is asked for.
    list->loadMoreData();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requests(QStringLiteral("/app/pageExhTicket")).size(), 3);

    list->tableView()->reloadData();
    auto *cell = dynamic_cast<KIVTicketTableViewCell *>(list->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The grey title is how an expired row differs from a valid one.
    EXPECT_TRUE(cell->titleLabel()->styleSheet().contains(QStringLiteral("#cccccc")));
    grab(window.get(), QStringLiteral("tickets_expired.png"));

    list->tableView()->tapRow({0, 0});
    auto *detail = dynamic_cast<KIVTicketDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->operationFlag, 2);
    EXPECT_EQ(detail->lId, 3);
}

// A refresh of the valid tab and the first page of the expired tab are under way together.
// Whichever reply comes first, the valid tickets must not end up in the expired tab.
TEST_F(TicketsTest, TabChangeWhileARefreshIsOutShowsOnlyTheNewTab)
{
    KIVTicketsListViewController *list = openList();
    ASSERT_NE(list, nullptr);
    list->tableView()->beginRefreshing();
    list->pageSegment()->btnClick(list->pageSegment()->buttonWithTag(11));
    // Three requests in all: the opening page, the refresh and the tab change. Waiting for fewer
    // could let the check run before the late one had arrived.
    ASSERT_TRUE(settled(list, 3));
    // Both requests are out at once, so the back end may see them in either order.
    const auto sent = backend.requests(QStringLiteral("/app/pageExhTicket"));
    EXPECT_TRUE(std::any_of(sent.cbegin(), sent.cend(), [](const SampleBackend::Seen &seen) {
        return seen.fields.value(QStringLiteral("p.q.opt")) == QStringLiteral("2");
    }));
    EXPECT_EQ(ids(list), (QList<int>{3, 4, 5, 6, 7}));
    // The header must stop even though the refresh it belongs to was overtaken by the tab change.
    EXPECT_FALSE(list->tableView()->isRefreshing());
}

TEST_F(TicketsTest, EmptyListShowsTheNoTicketPictureAndARefusedPageKeepsTheRows)
{
    // Replaces the session of user 1024 before the list opens, so that the first request already
    // goes out for user 1025, who has no tickets.
    logIn(1025);
    KIVTicketsListViewController *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->dataArray().isEmpty());
    EXPECT_TRUE(list->noDataView()->isVisible());
    QStringList texts;
    // findChildren searches all levels below the view, so the comparison also proves that there is
    // no second label with another text.
    for (QLabel *label : list->noDataView()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, QStringList{QStringLiteral("暂时没有展会的门票")});
    grab(window.get(), QStringLiteral("tickets_empty.png"));

    // The owner's tickets replace the picture.
    logIn(1024);
    // Changing the session does not reload the open list, so the new user's tickets have to be
    // asked for.
    list->loadNewData();
    ASSERT_TRUE(settled(list, 2));
    EXPECT_EQ(list->dataArray().size(), 3);
    EXPECT_FALSE(list->noDataView()->isVisible());

    // A refused refresh keeps them, says why and ends the header.
    backend.registerAction(QStringLiteral("/app/pageExhTicket"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(3, QStringLiteral("门票服务暂停"));
    });
    list->tableView()->beginRefreshing();
    // A refused request counts as well: the opening page, the reload and this refresh make three.
    ASSERT_TRUE(settled(list, 3));
    EXPECT_EQ(list->dataArray().size(), 3);
    EXPECT_FALSE(list->tableView()->isRefreshing());
    // The messages are joined so that the reason is found in whichever alert it appears.
    EXPECT_TRUE(alerts->messages().join(QLatin1Char('\n')).contains(QStringLiteral("门票服务暂停")));
}

// Opens the detail screen directly with fixed properties, without going through a row of the list.
class TicketDetailTest : public TicketsTest
{
protected:
    // Only the flag varies: 1 gives a ticket with a code, 2 an expired ticket without one, and 0 a
    // bare screen. The other properties describe ticket 9 of exhibition 101.
    KIVTicketDetailViewController *openDetail(int flag)
    {
        return open<KIVTicketDetailViewController>(
            KIVTicketDetailViewController::kScreenName,
            {{QStringLiteral("lId"), 9}, {QStringLiteral("actionId"), 5}, {QStringLiteral("operationFlag"), flag},
             {QStringLiteral("myTitle"), QStringLiteral("2026第十二届中国国际工业博览会")},
             {QStringLiteral("dateTitle"), QStringLiteral("有效期: 2026.12.15 - 2026.12.19")},
             {QStringLiteral("exhibitionId"), 101}});
    }
};

// Checks the code in three stages: the text, the picture drawn from it, and the pixels that reach
// the window. Each stage must give back the same address, since a fault in scaling or drawing
// would not show in the text.
TEST_F(TicketDetailTest, ValidTicketCarriesTheScannersTicketCheckCode)
{
    KIVTicketDetailViewController *detail = openDetail(1);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->title(), QStringLiteral("门票详情"));

    // Base address, "?", the enciphered payload percent-encoded once.
    const QString expected = AppConfig::baseUrl() + QStringLiteral("?") + CredentialCipher::encrypt(QStringLiteral("action=5&id=9"));
    EXPECT_EQ(detail->codeText(), expected);
    // "%25" is an encoded percent sign, so it would show a second encoding: "%2B" encoded again
    // becomes "%252B".
    EXPECT_FALSE(detail->codeText().contains(QStringLiteral("%25")));
    // Comparing with a list of one entry also proves that the picture holds a single code.
    EXPECT_EQ(QrCodeReader::decode(detail->codeImage()), QStringList{expected});
    // Reads the payload back the way it was written: actionId 5 and lId 9 come out as action and
    // id.
    const std::optional<QString> plain = QrPayload::readPlain(detail->codeText());
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(QrPayload::fields(*plain).value(QStringLiteral("action")), QStringLiteral("5"));
    EXPECT_EQ(QrPayload::fields(*plain).value(QStringLiteral("id")), QStringLiteral("9"));

    // On a 320-point screen: a 140-point square at (78, 100) of the ticket, drawn for 280.
    ASSERT_NE(detail->codeView(), nullptr);
    EXPECT_EQ(detail->codeView()->parentWidget(), detail->ticketView());
    // The code is centred in the ticket: 78 + 140 + 78 is the ticket's width of 296.
    EXPECT_EQ(detail->codeView()->geometry(), QRect(78, 100, 140, 140));
    EXPECT_LE(detail->codeImage().width(), 280);
    EXPECT_GT(detail->codeImage().width(), 240);
    // Margins of 12 on both sides fill the width of 320. The ticket ends at 20 + 270 = 290 and the
    // rules start 20 points lower, at 310.
    EXPECT_EQ(detail->ticketView()->geometry(), QRect(12, 20, 296, 270));
    EXPECT_EQ(detail->rulesPanel()->geometry(), QRect(0, 310, 320, 100));
    const QImage shown = grab(window.get(), QStringLiteral("ticket_detail_valid.png"));

    // The gate scans the screen, not the drawn picture: the code as shown, shadow and
    // scaling included, still reads back.
    const QRect onScreen(detail->codeView()->mapTo(window.get(), QPoint(0, 0)), detail->codeView()->size());
    // Widens the cut by 8 on every side, to 156 by 156, so that the decoder also gets the
    // surroundings of the code. Points are used as pixel positions in the picture, which needs a
    // device pixel ratio of 1.
    EXPECT_EQ(QrCodeReader::decode(shown.copy(onScreen.adjusted(-8, -8, 8, 8))), QStringList{expected});
    // Every module stays one solid colour: blurred greys or a shadow under each module are what
    // makes a simple scanner miss the code.
    int between = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so the loops include
    // them and visit 140 by 140 pixels.
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = onScreen.left(); x <= onScreen.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Adds one for each pixel that is neither the white background nor the dark module
            // colour. Counting gives one failure with a total instead of one for each pixel.
            between += c != QColor(Qt::white) && c != QColor(60, 74, 89);
        }
    EXPECT_EQ(between, 0);

    ASSERT_NE(detail->detailButton(), nullptr);
    detail->detailButton()->click();
    auto *hub = dynamic_cast<KIVSceneViewController *>(nav->topViewController());
    ASSERT_NE(hub, nullptr);
    // The hub gets the exhibition's id, 101, not the ticket's id, 9.
    EXPECT_EQ(hub->exhibitionId(), 101);
}

// Without a code the ticket shrinks, but the way to the exhibition remains. With flag 0 nothing
// below the title is built.
TEST_F(TicketDetailTest, ExpiredTicketHasNoCodeAndOtherFlagsOnlyATitle)
{
    KIVTicketDetailViewController *expired = openDetail(2);
    ASSERT_NE(expired, nullptr);
    EXPECT_EQ(expired->codeView(), nullptr);
    EXPECT_TRUE(expired->codeText().isEmpty());
    EXPECT_EQ(expired->ticketView()->geometry(), QRect(12, 20, 296, 72));
    // The rules move up with the shorter ticket: 20 + 72 + 20 = 112, the same gap as under a valid
    // one.
    EXPECT_EQ(expired->rulesPanel()->geometry().y(), 112);
    grab(window.get(), QStringLiteral("ticket_detail_expired.png"));
    expired->detailButton()->click();
    auto *hub = dynamic_cast<KIVSceneViewController *>(nav->topViewController());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->exhibitionId(), 101);

    // Pushed on top of the hub that the click has just opened; open starts from whatever screen is
    // topmost.
    KIVTicketDetailViewController *bare = openDetail(0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->title(), QStringLiteral("门票详情"));
    EXPECT_EQ(bare->detailButton(), nullptr);
    EXPECT_EQ(bare->scrollView(), nullptr);
}
} // namespace

namespace {
TEST_F(TicketsTest, UnfinishedTicketsRootListsItsOneEntry)
{
    // Created directly and pushed on nav, not looked up by screen name as open does.
    auto *root = new KIVExhTicketsRootViewController;
    nav->pushViewController(root, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(root->title(), QStringLiteral("关注和动态"));
    ASSERT_EQ(root->tableView()->numberOfSections(), 1);
    TableViewCell *cell = root->tableView()->cellForRow({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("啊啊啊"));
    // Tapping the entry opens nothing, so the root stays on top, and the row must not remain
    // selected.
    root->tableView()->tapRow({0, 0});
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(root->tableView()->indexPathForSelectedRow().has_value());
}
} // namespace
