// Redirects: the login cookie and the form fields stay with the back end's origin.
#include "tests/net/NetTestFixture.h"
#include "support/TestUtil.h"

#include "core/net/SessionKeys.h"

#include <QUrl>

#include <memory>

namespace {
// Drives the client against two local servers on different ports, which makes them two origins,
// and checks where a redirected request ends up. The fixture stores a login cookie before each
// test, and its run helper starts a call, waits for the first ending and returns the counts with
// the error. One test sends redirects to the foreign server and reads the log as well, one
// redirects within the back end, and one posts straight to the foreign server. The log capture
// replaces Qt's process-wide message handler, so only one may live at a time.
struct RedirectOutcome
{
    int successes = 0;
    int failures = 0;
    HttpError error;
};

// Everything logged while it lives.
class RedirectLogCapture
{
public:
    // Clears the lines before installing the handler, since they are static and would otherwise
    // still hold those of the capture before.
    RedirectLogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&RedirectLogCapture::handle);
    }
    // Puts the earlier handler back, also when an assertion leaves the test early.
    ~RedirectLogCapture() { qInstallMessageHandler(m_previous); }
    // A copy would restore the handler a second time when it is destroyed, so copying is ruled
    // out.
    RedirectLogCapture(const RedirectLogCapture &) = delete;
    RedirectLogCapture &operator=(const RedirectLogCapture &) = delete;

    QString joined() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Qt takes a plain function pointer here, with no room for an object, which is why the
    // function and the lines are static. Messages are only stored, not passed on to the previous
    // handler.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Gives the redirect a small HTML body, so that it differs from a normal reply in content type as
// well as in status.
CapturingServer::Reply redirectTo(int status, const QString &location)
{
    CapturingServer::Reply reply;
    reply.status = status;
    reply.contentType = "text/html";
    reply.body = "moved";
    reply.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
    return reply;
}

using Call = std::function<void(HttpSuccess, HttpFailure)>;

// The values contain percent signs, as text encoded beforehand would, and "SECRET" is a
// distinctive word that can be searched for in the log.
const HttpParams kCredentials{{QStringLiteral("p.str1"), QStringLiteral("NAME%2B")},
                              {QStringLiteral("p.str2"), QStringLiteral("SECRET%3D")},
                              {QStringLiteral("p.str3"), QString()}};
} // namespace

class HttpRedirectTest : public NetTest
{
protected:
    // The base is set up first, then the cookie is stored, so every test here starts with a cookie
    // that could leak.
    void SetUp() override
    {
        NetTest::SetUp();
        SecureStore::shared().setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=secret;"));
    }

    // Turns an asynchronous call into a plain result. If the wait runs out, both counts are zero,
    // which the callers' checks reject.
    RedirectOutcome run(const Call &call)
    {
        // Held by both handlers as well as by this function, so a reply arriving after the wait
        // has run out still writes to live memory.
        auto o = std::make_shared<RedirectOutcome>();
        call([o](HttpOperation *, const QJsonObject &) { ++o->successes; },
             [o](HttpOperation *, const HttpError &e) {
                 ++o->failures;
                 o->error = e;
             });
        waitUntil([&] { return o->successes + o->failures > 0; });
        return *o;
    }

    // Another server on another port: another origin.
    CapturingServer other;
};

// Each case answers a back-end request with a redirect to the other server and expects a failure
// with the redirect's own status. The other server must have received nothing, and the log must
// not give away the target, the fields or the cookie.
TEST_F(HttpRedirectTest, RedirectToAnotherHostFailsAndSendsItNothing)
{
    auto &http = HttpUtil::sharedManager();
    struct Case
    {
        const char *what;
        const char *path;
        const char *action;
        int status;
        bool upload;
        Call call;
    };
    // By the HTTP standard 307 and 308 keep the method and body, so following one would post the
    // form again, password included. A 302 is commonly followed as a GET without the body, but
    // could still carry the cookie. The upload is listed because it also differs in how it reports
    // errors.
    const Case cases[] = {
        {"action, 307", "/app/getMyInfo", "app/getMyInfo", 307, false,
         [&](HttpSuccess s, HttpFailure f) { http.getMyInfo({{QStringLiteral("p.id"), 7}}, s, f); }},
        {"action, 302", "/app/getMyInfo", "app/getMyInfo", 302, false,
         [&](HttpSuccess s, HttpFailure f) { http.getMyInfo({{QStringLiteral("p.id"), 7}}, s, f); }},
        {"login, 307", "/auth/verify", "auth/verify", 307, false,
         [&](HttpSuccess s, HttpFailure f) { http.accountVerify(kCredentials, s, f); }},
        {"login, 308", "/auth/verify", "auth/verify", 308, false,
         [&](HttpSuccess s, HttpFailure f) { http.accountVerify(kCredentials, s, f); }},
        {"upload, 307", "/app/updateAvatar", "app/updateAvatar", 307, true,
         [&](HttpSuccess s, HttpFailure f) {
             http.updateHeadIcon(kCredentials, [](MultipartFormData &form) { form.appendPicture("PNGDATA"); }, s, f);
         }},
    };
    // The other server's port and path as "Location" names them.
    const QString elsewhere = other.baseUrl() + QStringLiteral("collect");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.clear();
        other.clear();
        alerts->clear();
        server.setReplyForPath(QString::fromLatin1(c.path), redirectTo(c.status, elsewhere));
        // Created anew for each case and destroyed at the end of the round, so the text checked
        // below belongs to this case alone.
        RedirectLogCapture log;
        const RedirectOutcome o = run(c.call);

        // The back end had the request with its cookie; the other server never heard of it.
        EXPECT_TRUE(other.requests().isEmpty());
        // Runs only when the check above has already failed; it then tells whether the cookie or
        // the password field was part of what got out.
        for (const auto &r : other.requests()) {
            EXPECT_FALSE(r.hasHeader(QStringLiteral("Cookie")));
            EXPECT_FALSE(r.form.contains(QStringLiteral("p.str2")));
        }
        // Stops the test before constFirst() reads from an empty list, and shows that the request
        // was not sent again.
        ASSERT_EQ(server.count(QString::fromLatin1(c.path)), 1);
        EXPECT_EQ(server.requests().constFirst().header(QStringLiteral("Cookie")), QStringLiteral("JSESSIONID=secret;"));
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 1);
        // The refused redirect is reported by its status, for instance 307, and not as a broken
        // connection or an unreadable reply.
        EXPECT_EQ(o.error.kind, HttpError::Kind::HttpStatus);
        EXPECT_EQ(o.error.httpStatus, c.status);
        // A plain action shows the network error; an upload leaves it to its screen.
        EXPECT_EQ(alerts->messages(), c.upload ? QStringList{} : QStringList{HttpUtil::networkErrorText()});
        // The log names the action and the status, never the target or a field.
        const QString text = log.joined();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.action))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(c.status))) << text.toStdString();
        // The port is what sets the other server's address apart from the back end's, so it stands
        // for the target in this search.
        EXPECT_FALSE(text.contains(QString::number(QUrl(other.baseUrl()).port()))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("collect"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("SECRET"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("JSESSIONID"))) << text.toStdString();
    }
}

// The counterpart to the test above: a redirect that stays on the origin must work without the
// caller noticing, in either form of address.
TEST_F(HttpRedirectTest, RedirectWithinTheBackEndIsFollowedWithItsCookie)
{
    // A relative "Location" and an absolute one on the same scheme, host and port.
    for (const QString &location : {QStringLiteral("/app/getMyInfoMoved"), server.baseUrl() + QStringLiteral("app/getMyInfoMoved")}) {
        SCOPED_TRACE(location.toStdString());
        server.clear();
        alerts->clear();
        // Only the first path redirects. The new path has no reply of its own and gets the
        // server's usual one, which ends the call as a success.
        server.setReplyForPath(QStringLiteral("/app/getMyInfo"), redirectTo(307, location));
        const RedirectOutcome o = run([](HttpSuccess s, HttpFailure f) {
            HttpUtil::sharedManager().getMyInfo({{QStringLiteral("p.id"), 7}}, s, f);
        });
        EXPECT_EQ(o.successes, 1);
        EXPECT_EQ(o.failures, 0);
        ASSERT_EQ(server.count(QStringLiteral("/app/getMyInfoMoved")), 1);
        // The redirected request is the last one captured; the one before it went to the original
        // path.
        const auto moved = server.requests().constLast();
        // A 307 has to be repeated as a POST with its form, so the field sent as the number 7 must
        // arrive again as the text "7".
        EXPECT_EQ(moved.method, QStringLiteral("POST"));
        EXPECT_EQ(moved.header(QStringLiteral("Cookie")), QStringLiteral("JSESSIONID=secret;"));
        EXPECT_EQ(moved.form.value(QStringLiteral("p.id")), QStringLiteral("7"));
        EXPECT_TRUE(alerts->messages().isEmpty());
    }
}

// No redirect is involved here: the caller itself names a foreign address. The request goes out
// and succeeds, but the cookie stored during setup stays behind.
TEST_F(HttpRedirectTest, CookieIsNotSentToAnAddressOffTheBackEnd)
{
    bool done = false;
    HttpUtil::sharedManager().netRequestPostWithUrl(other.baseUrl() + QStringLiteral("app/x"), {},
                                                   [&](HttpOperation *, const QJsonObject &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests().constFirst().hasHeader(QStringLiteral("Cookie")));
}
