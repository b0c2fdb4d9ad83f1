/*
 * Checks the web screens that carry an apply toolbar: when it shows, what its buttons open, and
 * that it is not doubled by a second page load. Two tests feed HTML text straight to the screen,
 * and the third loads a page from the sample back end. Each opens its screen through the fixture,
 * which returns after the first load, and then reads the widgets, the navigation stack or the
 * requests the back end recorded. The forms behind the buttons are placeholders, so their
 * properties can be read back.
 */
#include "WebTestFixture.h"

#include "ui/ApplyToolbarView.h"
#include "services/web/KIVActionWebViewController.h"
#include "services/web/KIVWebWithToolbarViewController.h"

#include <QPushButton>

namespace {
QVariantMap exhibitionText(int flag, const QString &html)
{
    return {{QStringLiteral("operationFlag"), flag},
            {QStringLiteral("webTitle"), flag == 1 ? QStringLiteral("招商信息") : QStringLiteral("展会介绍")},
            {QStringLiteral("exhibitionId"), 101},
            {QStringLiteral("ee_Id"), 9},
            {QStringLiteral("htmlString"), html}};
}
} // namespace

// The same screen is opened with flag 0, then 1; only the second shows the toolbar.
TEST_F(WebTest, IntroductionHasNoToolbarAndInvestmentLeadsToTheForms)
{
    auto *intro = qobject_cast<KIVWebWithToolbarViewController *>(
        open(QStringLiteral("KIVWebWithToolbarViewController"), exhibitionText(0, QStringLiteral("<p>介绍</p>"))));
    ASSERT_TRUE(intro);
    EXPECT_FALSE(intro->toolBarView()->isVisible());
    EXPECT_EQ(intro->webView()->geometry(), QRect(0, 0, 320, 568 - 64));
    nav->popViewController(false);

    auto *invest = qobject_cast<KIVWebWithToolbarViewController *>(
        open(QStringLiteral("KIVWebWithToolbarViewController"), exhibitionText(1, QStringLiteral("<p>招商</p>"))));
    ASSERT_TRUE(invest);
    EXPECT_TRUE(invest->toolBarView()->isVisible());
    // This leaves 454 pixels, 50 fewer than the 504 of the introduction, where no toolbar shows.
    EXPECT_EQ(invest->webView()->geometry().height(), 568 - 114);
    EXPECT_EQ(invest->toolBarView()->exhibitButton()->text(), QStringLiteral("我要参展"));
    EXPECT_EQ(invest->toolBarView()->visitButton()->text(), QStringLiteral("领取门票"));

    invest->toolBarView()->visitButton()->click();
    PlaceholderViewController *form = topPlaceholder();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->screenName(), QStringLiteral("KIVApplicationCreateNewViewController"));
    // The form gets a flag of its own, set by the button and not copied from the page: 1 for
    // visiting, 0 for exhibiting, though the page was opened with 1 both times.
    EXPECT_EQ(form->property(QStringLiteral("operationFlag")).toInt(), 1);
    EXPECT_EQ(form->property(QStringLiteral("exhibitionId")).toInt(), 101);
    nav->popViewController(false);
    invest->toolBarView()->exhibitButton()->click();
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("operationFlag")).toInt(), 0);
}

TEST_F(WebTest, HtmlTextRunsNoScriptsAndSendsNoCookie)
{
    // Without a stored cookie, its absence from the picture request would prove nothing.
    logIn();
    const QString html = QStringLiteral("<p id='p'>text</p><script>document.getElementById('p').textContent = 'ran';</script>"
                                        "<img src='%1pic/exh/101.png'>")
                             .arg(backend.baseUrl());
    WebScreenBase *page = open(QStringLiteral("KIVWebWithToolbarViewController"), exhibitionText(1, html));
    ASSERT_TRUE(page);
    // With scripts off, the test's own script returns nothing either, hence an empty string rather
    // than "text". A page that ran scripts would give "ran".
    EXPECT_EQ(runJs(page, QStringLiteral("document.getElementById('p').textContent")).toString(), QString());
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/pic/exh/101.png")) == 1; }, 10000));
    EXPECT_FALSE(backend.requests(QStringLiteral("/pic/exh/101.png")).first().hadCookie);
}

TEST_F(WebTest, ActionTwinKeepsOneToolbar)
{
    QVariantMap properties{{QStringLiteral("url"), backend.baseUrl() + QStringLiteral("p/about.html")},
                           {QStringLiteral("webTitle"), QStringLiteral("展会")},
                           {QStringLiteral("exhibitionId"), 101}};
    auto *page = qobject_cast<KIVActionWebViewController *>(open(QStringLiteral("KIVActionWebViewController"), properties));
    ASSERT_TRUE(page);
    // Created after open has used up the first load, so it counts only the move to the second
    // page.
    QSignalSpy loads(page, &WebScreenBase::loadEnded);
    runJs(page, QStringLiteral("location.href = '/p/terms.html'"));
    ASSERT_TRUE(waitUntil([&] { return loads.count() >= 1; }, 20000));
    // A toolbar added on each load would make two by now.
    EXPECT_EQ(page->findChildren<ApplyToolbarView *>().size(), 1);
    EXPECT_EQ(page->toolBarView()->visitButton()->text(), QStringLiteral("我要参观"));
    ASSERT_EQ(page->navigationItem().rightItems.size(), 1u);
    EXPECT_EQ(page->navigationItem().rightItems.front().title, QStringLiteral("在线沟通"));
}
