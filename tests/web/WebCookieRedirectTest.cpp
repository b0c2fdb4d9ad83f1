// The login cookie in the browser goes to the back end's origin only, request by request.
#include "WebTestFixture.h"

#include "support/CapturingServer.h"

namespace {
CapturingServer::Reply htmlPage(const QByteArray &body)
{
    CapturingServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = body;
    return reply;
}

// The location goes out exactly as given: an absolute address sends the browser to another server,
// while a bare path such as /p/notice.html keeps it on the one that answered.
CapturingServer::Reply redirectTo(int status, const QString &location)
{
    CapturingServer::Reply reply = htmlPage("moved");
    reply.status = status;
    reply.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
    return reply;
}

QVariantMap pageAt(const QString &url)
{
    return {{QStringLiteral("webTitle"), QStringLiteral("详情")}, {QStringLiteral("operationFlag"), 0}, {QStringLiteral("url"), url}};
}
} // namespace

// The back end is a capturing server here, so every request it and the other server get is seen.
class WebCookieRedirectTest : public WebTest
{
protected:
    // The base set-up has to run first. It points EXH_BASE_URL at the sample back end and installs
    // a fresh secure store, so values set before it would be lost. The cookie is stored directly,
    // with no login.
    void SetUp() override
    {
        WebTest::SetUp();
        qputenv("EXH_BASE_URL", front.baseUrl().toUtf8());
        SecureStore::shared().setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=secret"));
    }

    // An empty list gives false, so a caller expecting false must first check that requests came
    // in at all.
    static bool anyWithCookie(const QList<CapturingServer::Request> &requests)
    {
        for (const auto &r : requests)
            if (r.hasHeader(QStringLiteral("Cookie")))
                return true;
        return false;
    }

    CapturingServer front;
    CapturingServer other;
};

TEST_F(WebCookieRedirectTest, BackEndPageRedirectingElsewhereHandsItNoCookie)
{
    for (const int status : {302, 307}) {
        SCOPED_TRACE(status);
        // Both servers start each round empty; requests left from the 302 round would break the
        // count of one in the 307 round.
        front.clear();
        other.clear();
        // The other host's page asks the back end for a picture: a foreign page's request
        // carries no cookie either.
        other.setReply(htmlPage("<html><body><p id='where'>elsewhere</p><img src='" + front.baseUrl().toUtf8()
                                + "pic.png'></body></html>"));
        front.setReplyForPath(QStringLiteral("/app/getExhNews"),
                              redirectTo(status, other.baseUrl() + QStringLiteral("news?p.id=3")));
        WebScreenBase *page = open(QStringLiteral("KIVWebViewController"),
                                   pageAt(front.baseUrl() + QStringLiteral("app/getExhNews?p.id=3")));
        ASSERT_TRUE(page);
        // The picture is the last link of the chain: back-end page, redirect, other server's page,
        // picture. Once it has been asked for, the requests checked below have all arrived.
        ASSERT_TRUE(waitUntil([&] { return front.count(QStringLiteral("/pic.png")) > 0; }, 10000));
        EXPECT_EQ(runJs(page, QStringLiteral("document.getElementById('where').textContent")).toString(),
                  QStringLiteral("elsewhere"));

        ASSERT_EQ(front.count(QStringLiteral("/app/getExhNews")), 1);
        // The page request is the first in the list, since the browser learns of the picture only
        // after following the redirect.
        EXPECT_EQ(front.requests().constFirst().header(QStringLiteral("Cookie")), QStringLiteral("JSESSIONID=secret"));
        EXPECT_EQ(front.requests().constFirst().header(QStringLiteral("Exh-Agent")), QStringLiteral("iOS|9.3|1.6.0|25|iPhone"));
        ASSERT_FALSE(other.requests().isEmpty());
        EXPECT_FALSE(anyWithCookie(other.requests()));
        for (const auto &r : front.requests()) {
            if (r.path == QStringLiteral("/pic.png")) {
                EXPECT_FALSE(r.hasHeader(QStringLiteral("Cookie")));
            }
        }
        // Leaves the root alone on the stack for the next status.
        nav->popViewController(false);
    }
}

TEST_F(WebCookieRedirectTest, RedirectWithinTheBackEndKeepsTheCookieOnThePageOnly)
{
    // The bare path resolves against the back end, so both hops stay on one origin and the second
    // must carry the cookie too.
    front.setReplyForPath(QStringLiteral("/app/getExhNotice"), redirectTo(302, QStringLiteral("/p/notice.html")));
    front.setReplyForPath(QStringLiteral("/p/notice.html"),
                          htmlPage("<html><body><p id='where'>notice</p><img src='/pic.png'></body></html>"));
    WebScreenBase *page = open(QStringLiteral("KIVWebViewController"),
                               pageAt(front.baseUrl() + QStringLiteral("app/getExhNotice?p.id=4")));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return front.count(QStringLiteral("/pic.png")) > 0; }, 10000));
    EXPECT_EQ(runJs(page, QStringLiteral("document.getElementById('where').textContent")).toString(), QStringLiteral("notice"));
    ASSERT_EQ(front.count(QStringLiteral("/p/notice.html")), 1);
    // The page's own requests carry it; its picture, as before, does not.
    for (const auto &r : front.requests()) {
        SCOPED_TRACE(r.path.toStdString());
        const bool pageRequest = r.path.startsWith(QStringLiteral("/app/")) || r.path.startsWith(QStringLiteral("/p/"));
        // A missing header is expected to read as an empty string. So /app/getExhNotice and
        // /p/notice.html must show the stored cookie, and /pic.png or any other path nothing.
        EXPECT_EQ(r.header(QStringLiteral("Cookie")), pageRequest ? QStringLiteral("JSESSIONID=secret") : QString());
    }
}
