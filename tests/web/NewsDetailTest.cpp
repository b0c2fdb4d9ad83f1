/*
 * Opens the news page through the screen registry against a sample back end and checks the request
 * it sends, the document the browser ends up with and what stays on screen when the item is
 * refused. A test opens the page, waits until its web page exists and has loaded, and then reads
 * the document. Requests are read from the back end's own record, so they are compared as they
 * arrived.
 */
#include "WebTestFixture.h"

#include "platform/widgets/ActivityIndicator.h"
#include "services/KIVCompanyNewsDetailViewController.h"
#include "services/web/BridgeWebPage.h"

#include <QWebEngineView>

namespace {
using Fields = QMap<QString, QString>;

class NewsDetailTest : public WebTest
{
protected:
    KIVCompanyNewsDetailViewController *openNews(int articleId)
    {
        auto *page = dynamic_cast<KIVCompanyNewsDetailViewController *>(ScreenRegistry::push(
            root, QStringLiteral("KIVCompanyNewsDetailViewController"), {{QStringLiteral("articleId"), articleId}}, false));
        // ASSERT_NE needs a void function, so a failure is noted here and the null is left for the
        // caller to assert.
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Waits for the item's page to be shown.
    static bool waitForShown(KIVCompanyNewsDetailViewController *page)
    {
        // The web page does not exist until the item has been answered, so there is nothing to
        // attach the spy to before that. For a refused item this wait would run out.
        if (!waitUntil([&] { return page->webPage() != nullptr; }, 10000))
            return false;
        // A spy counts just the signals sent after it is made, so it is attached as soon as the
        // page exists.
        QSignalSpy spy(page->webPage(), &QWebEnginePage::loadFinished);
        return waitUntil([&] { return spy.count() >= 1; }, 20000);
    }

    // The page's document as the browser holds it now.
    static QString documentHtml(KIVCompanyNewsDetailViewController *page)
    {
        QString html;
        bool done = false;
        // toHtml returns at once and hands over the text later, so events must run until the
        // callback has set done.
        page->webPage()->toHtml([&](const QString &text) {
            html = text;
            done = true;
        });
        waitUntil([&] { return done; }, 10000);
        return html;
    }

    QList<Fields> newsRequests() const
    {
        QList<Fields> out;
        for (const SampleBackend::Seen &seen : backend.requests(QStringLiteral("/app/getExhNews")))
            out << seen.fields;
        return out;
    }
};
} // namespace

TEST_F(NewsDetailTest, ShowsTheItemsHtmlUnderItsTitle)
{
    KIVCompanyNewsDetailViewController *page = openNews(5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("资讯详情"));
    EXPECT_TRUE(page->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitForShown(page));
    EXPECT_EQ(newsRequests(), (QList<Fields>{{{"p.id", "5"}}}));
    EXPECT_FALSE(page->activityIndicator()->isAnimating());
    EXPECT_EQ(page->webView()->geometry(), QRect(0, 0, 320, 568 - 64));
    EXPECT_TRUE(page->shownHtml().contains(QStringLiteral("展会资讯 5")));
    EXPECT_TRUE(documentHtml(page).contains(QStringLiteral("<h3>展会资讯 5</h3>")));
}

TEST_F(NewsDetailTest, ItemHtmlRunsNoScriptAndHasNoBaseOrCookie)
{
    // Without a login there would be no cookie whose absence could be checked below.
    logIn();
    // Must be in place before openNews, which sends the request.
    backend.registerAction(QStringLiteral("/app/getExhNews"), false, [](SampleBackend &b, const BackendRequest &) {
        BackendReply reply = BackendReply::ok();
        // The script would replace the paragraph's text, which makes a run visible in the
        // document. %1 becomes the back end's address, so the first picture is absolute and the
        // second relative.
        reply.desc = QStringLiteral("<p id='p'>正文</p><script>document.getElementById('p').textContent = 'ran';</script>"
                                    "<img src='%1pic/exh/101.png'><img src='pic/exh/102.png'>")
                         .arg(b.baseUrl());
        return reply;
    });
    KIVCompanyNewsDetailViewController *page = openNews(7);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForShown(page));
    const QString shown = documentHtml(page);
    EXPECT_TRUE(shown.contains(QStringLiteral(">正文</p>"))) << "the item's script did not run";
    EXPECT_FALSE(shown.contains(QStringLiteral(">ran</p>")));
    // Once this picture has been fetched the browser is known to be loading pictures, which gives
    // the zero count for the relative one its meaning.
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/pic/exh/101.png")) == 1; }, 10000));
    EXPECT_FALSE(backend.requests(QStringLiteral("/pic/exh/101.png")).first().hadCookie);
    // A relative picture has no base address to resolve against.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/pic/exh/102.png")), 0);
    EXPECT_NE(page->webPage()->url().scheme(), QStringLiteral("http"));
}

TEST_F(NewsDetailTest, ARefusedItemKeepsTheIndicatorAndShowsTheAlert)
{
    KIVCompanyNewsDetailViewController *page = openNews(0);
    ASSERT_NE(page, nullptr);
    // Waits for the alert, because a refused item creates no web view to wait for.
    ASSERT_TRUE(waitUntil([&] { return !alerts->messages().isEmpty(); }, 10000));
    EXPECT_EQ(newsRequests(), (QList<Fields>{{{"p.id", "0"}}}));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("资讯不存在")});
    EXPECT_TRUE(page->activityIndicator()->isAnimating());
    EXPECT_EQ(page->webView(), nullptr);
}
