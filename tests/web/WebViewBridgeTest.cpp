#include "WebTestFixture.h"

#include "core/util/AppConfig.h"
#include "services/web/KIVWebViewController.h"

#include <QTemporaryFile>

namespace {
// The base address already ends in a slash, so the path is joined without one.
QString eventUrl(const SampleBackend &backend, int id)
{
    return backend.baseUrl() + QStringLiteral("app/getExhibitionForum?p.id=%1").arg(id);
}

QVariantMap detailPage(const QString &url)
{
    return {{QStringLiteral("webTitle"), QStringLiteral("详情")}, {QStringLiteral("operationFlag"), 0}, {QStringLiteral("url"), url}};
}
} // namespace

TEST_F(WebTest, BackEndPageGetsTheCookieAndTheAgent)
{
    logIn();
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"), detailPage(eventUrl(backend, 12)));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QStringLiteral("详情"));
    const auto seen = backend.requests(QStringLiteral("/app/getExhibitionForum"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().hadCookie);
    EXPECT_EQ(seen.first().fields.value(QStringLiteral("p.id")), QStringLiteral("12"));
    // The page writes what it received.
    EXPECT_EQ(runJs(page, QStringLiteral("document.getElementById('agent').textContent")).toString(),
              QStringLiteral("iOS|9.3|1.6.0|25|iPhone"));
    EXPECT_EQ(runJs(page, QStringLiteral("document.getElementById('cookie').textContent")).toString(), QStringLiteral("有"));
    // No app object is reachable from the page's own scripts.
    EXPECT_EQ(runJs(page, QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
    // The load has ended by the time open returns, so the indicator must have stopped.
    EXPECT_FALSE(page->activityIndicator()->isAnimating());
    saveShot(QStringLiteral("web_event_page"));
}

TEST_F(WebTest, BridgeLinksOpenTheExhibitorAndTheScanner)
{
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"), detailPage(eventUrl(backend, 12)));
    ASSERT_TRUE(page);
    // Kept to show later that bridge links are taken out of the navigation and never replace the
    // page.
    const QUrl shown = page->webPage()->url();

    runJs(page, QStringLiteral("document.getElementById('exhibitor').click()"));
    // Three screens: the root, the web page and the one the link opened.
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }, 10000));
    PlaceholderViewController *exhibitor = topPlaceholder();
    ASSERT_TRUE(exhibitor);
    EXPECT_EQ(exhibitor->screenName(), QStringLiteral("KIVExhibitorDetailViewController"));
    EXPECT_EQ(exhibitor->property(QStringLiteral("ee_id")).toInt(), 5001);
    EXPECT_EQ(exhibitor->property(QStringLiteral("opt")).toInt(), 2);
    EXPECT_EQ(exhibitor->property(QStringLiteral("enterprise_id")).toInt(), 0);
    EXPECT_EQ(page->webPage()->url(), shown);
    // Back to two screens, or the next wait for three would be met at once by the old one.
    nav->popViewController(false);

    runJs(page, QStringLiteral("document.getElementById('checkin').click()"));
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }, 10000));
    PlaceholderViewController *scanner = topPlaceholder();
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->screenName(), QStringLiteral("KIVAVQRCodeScanViewController"));
    EXPECT_EQ(scanner->property(QStringLiteral("dActionOpt")).toInt(), 1);
    EXPECT_EQ(scanner->property(QStringLiteral("lId")).toInt(), 12);
    nav->popViewController(false);

    // Links that ask for nothing, then one that does: only the last opens a screen, and it
    // keeps the option of the earlier action-1 link since it names none.
    runJs(page, QStringLiteral("location.href = 'protocol://gotoPage';"
                               "setTimeout(function () { location.href = 'protocol://gotoPage:action=9'; }, 50);"
                               "setTimeout(function () { location.href = 'protocol://gotoPage:action=1&p.id1=99999999999'; }, 100);"
                               "setTimeout(function () { location.href = 'protocol://gotoPage:action=1&p.id1=77'; }, 150);"));
    // The id 99999999999 does not fit a 32-bit int, whose largest value is 2147483647, so that
    // link opens nothing. Had an earlier link opened a screen, ee_id would not be 77 here.
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }, 10000));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("ee_id")).toInt(), 77);
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("opt")).toInt(), 2);
    // The count of three was already reached, so a late second push would show only after some
    // more time.
    settle(200);
    EXPECT_EQ(nav->viewControllers().size(), 3);
    EXPECT_EQ(page->webPage()->url(), shown);
}

TEST_F(WebTest, RenewalReloadsOnceOrAsksToLogIn)
{
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"), detailPage(eventUrl(backend, 12)));
    ASSERT_TRUE(page);
    runJs(page, QStringLiteral("document.getElementById('renew').click()"));
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }, 10000));
    EXPECT_EQ(alerts->shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(alerts->shown().back().message, QStringLiteral("需要返回首页登录"));
    EXPECT_EQ(alerts->shown().back().buttons, QStringList{QStringLiteral("好的")});
    // With no login stored, the user is told at once and the server is not asked.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/auth/verify")), 0);

    logIn();
    // Watches from here on, so the load counted is the reload after the renewal.
    QSignalSpy loads(page, &WebScreenBase::loadEnded);
    runJs(page, QStringLiteral("document.getElementById('renew').click()"));
    ASSERT_TRUE(waitUntil([&] { return loads.count() >= 1; }, 20000));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/auth/verify")), 1);
    const auto seen = backend.requests(QStringLiteral("/app/getExhibitionForum"));
    // One request from opening the page and one from the reload; a third would mean the renewal
    // reloads more than once.
    ASSERT_EQ(seen.size(), 2);
    // The reload carries the renewed cookie.
    EXPECT_TRUE(seen.last().hadCookie);
    // Still the single alert from the logged-out click: a renewal that works says nothing.
    EXPECT_EQ(alerts->shown().size(), 1u);
}

TEST_F(WebTest, RenewalOfAGonePageDoesNothing)
{
    // The stored login sends the link down the renewal path; without it the page would only ask
    // the user to log in.
    logIn();
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"), detailPage(eventUrl(backend, 12)));
    ASSERT_TRUE(page);
    backend.stop(); // the renewal cannot reach the back end
    QPointer<WebScreenBase> watch(page);
    // Called directly, not by a click in the page, so the link is handled before the next line
    // pops the screen.
    static_cast<KIVWebViewController *>(page)->handleBridgeLink(QStringLiteral("protocol://gotoPage:action=2"));
    nav->popViewController(false);
    // The popped screen is deleted later through the event loop; this forces the deletion now,
    // while the renewal may still be running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watch.isNull());
    // The failed renewal must report back after the page is gone, which is the case under test.
    // The account object is shared, so an unfinished one would also run on into the next test.
    ASSERT_TRUE(waitUntil([] { return !KIVAccountUtilBsn::sharedAccountUtilBsn().reloginInFlight(); }, 20000));
    // Only the back-end client's own network alert: no page is left to say more.
    for (const AlertRequest &alert : alerts->shown())
        EXPECT_NE(alert.message, QStringLiteral("登录失败，需要返回首页登录"));
}

TEST_F(WebTest, OtherServersGetNoCookieAndNoBridge)
{
    logIn();
    // A second sample back end serves the same pages from another port, so only the origin differs
    // from the one EXH_BASE_URL names.
    SampleBackend other;
    ASSERT_GT(other.start(), 0);
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"), detailPage(eventUrl(other, 12)));
    ASSERT_TRUE(page);
    ASSERT_EQ(other.requestCount(QStringLiteral("/app/getExhibitionForum")), 1);
    EXPECT_FALSE(other.requests(QStringLiteral("/app/getExhibitionForum")).first().hadCookie);
    // The agent header, unlike the cookie, goes to other servers as well.
    EXPECT_EQ(runJs(page, QStringLiteral("document.getElementById('agent').textContent")).toString(),
              QStringLiteral("iOS|9.3|1.6.0|25|iPhone"));

    QSignalSpy dropped(page->webPage(), &BridgeWebPage::bridgeLinkDropped);
    runJs(page, QStringLiteral("document.getElementById('exhibitor').click();"
                               "setTimeout(function () { document.getElementById('checkin').click(); }, 50);"));
    // Both links must be seen and dropped before the stack is checked; otherwise two screens could
    // just mean that nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return dropped.count() == 2; }, 10000));
    EXPECT_EQ(nav->viewControllers().size(), 2);
    // Cancelled, not followed: the page stays.
    EXPECT_EQ(page->webPage()->url().port(), other.port());
    for (const auto &seen : other.requests())
        EXPECT_FALSE(seen.hadCookie) << seen.path.toStdString();
    other.stop();
}

TEST_F(WebTest, BackGoesThroughHistoryAndCloseReturnsToTheRoot)
{
    // An extra screen below the page tells closing to the root apart from going back one step. The
    // fixture's open pushes from the root, so the page is pushed by hand here.
    auto *middle = new PlaceholderViewController(QStringLiteral("middle"), {});
    nav->pushViewController(middle, false);
    auto *page = qobject_cast<WebScreenBase *>(
        ScreenRegistry::push(middle, QStringLiteral("webView"), detailPage(eventUrl(backend, 12)), false));
    ASSERT_TRUE(page && waitForLoad(page));
    // The first page has no history: the system back button shows.
    EXPECT_FALSE(page->navigationItem().hidesBackButton);
    EXPECT_TRUE(page->navigationItem().leftItems.empty());

    QSignalSpy loads(page, &WebScreenBase::loadEnded);
    // As a user's tap would (a script's own navigation without one leaves no way back).
    page->webPage()->load(QUrl(backend.baseUrl() + QStringLiteral("p/about.html")));
    ASSERT_TRUE(waitUntil([&] { return loads.count() >= 1; }, 20000));
    ASSERT_EQ(page->navigationItem().leftItems.size(), 2u);
    EXPECT_EQ(page->navigationItem().leftItems.at(0).title, QStringLiteral("返回"));
    EXPECT_EQ(page->navigationItem().leftItems.at(1).title, QStringLiteral("关闭"));

    page->back();
    // Waits for the address instead of counting loads, since the address shows which page the
    // history led to.
    ASSERT_TRUE(waitUntil([&] { return page->webPage()->url().path() == QStringLiteral("/app/getExhibitionForum"); }, 20000));
    EXPECT_EQ(nav->topViewController(), page);
    // At the start of the history again, so the two buttons have gone.
    EXPECT_TRUE(page->navigationItem().leftItems.empty());

    page->close();
    // Both the page and the middle screen are gone, not just the page.
    EXPECT_EQ(nav->viewControllers(), QList<ViewController *>{root});
}

TEST_F(WebTest, OnlyHttpAndHttpsLoad)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("<html><body id='b'>local secret</body></html>");
    // The text has to be on disk before the load, or its absence from the page would prove
    // nothing.
    file.flush();
    // A refused address must still end its load, since open waits for that and fails the test
    // otherwise.
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"),
                               detailPage(QUrl::fromLocalFile(file.fileName()).toString()));
    ASSERT_TRUE(page);
    // The script copes with a page that has no body, giving an empty string.
    EXPECT_FALSE(runJs(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(
        QStringLiteral("secret")));
}
