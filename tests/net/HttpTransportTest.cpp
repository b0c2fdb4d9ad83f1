// Transport failures, the reply hook and the silent re-login.
#include "tests/net/NetTestFixture.h"
#include "support/TestUtil.h"

#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"

#include <memory>
#include <optional>

namespace {
// Counters rather than flags, so a test can tell one failure call from two made before the wait
// ends. The kind holds its value-initialized enumerator until a failure arrives, so it means
// something once failures is above zero.
struct Outcome
{
    int successes = 0;
    int failures = 0;
    HttpError::Kind kind{};
};

// Turns the asynchronous getMyInfo into a blocking call and returns a copy of the counts. When
// neither handler runs within waitMs, both counts come back as 0, and the caller's expectation of
// one call fails rather than the helper itself.
Outcome runGetMyInfo(int waitMs = 5000)
{
    // Shared with the handlers, which may still run after a wait that timed out.
    auto o = std::make_shared<Outcome>();
    HttpUtil::sharedManager().getMyInfo(
        {}, [o](HttpOperation *, const QJsonObject &) { ++o->successes; },
        [o](HttpOperation *, const HttpError &e) {
            ++o->failures;
            o->kind = e.kind;
        });
    // The wait ends at the first handler call. A later call still lands in the shared object, but
    // the copy returned here no longer shows it.
    waitUntil([&] { return o->successes + o->failures > 0; }, waitMs);
    return *o;
}

// Leaves status and content type at the defaults of Reply, which the client accepts. The first
// test sets "application/json" on purpose to provoke a ContentType failure.
CapturingServer::Reply jsonReply(const QByteArray &body)
{
    CapturingServer::Reply r;
    r.body = body;
    return r;
}
} // namespace

class HttpTransportTest : public NetTest
{
};

TEST_F(HttpTransportTest, EachTransportFailureAlertsOnceAndCallsTheFailureHandler)
{
    struct Case
    {
        const char *what;
        CapturingServer::Reply reply;
        HttpError::Kind kind;
    };
    CapturingServer::Reply wrongType;
    wrongType.contentType = "application/json";
    CapturingServer::Reply serverError;
    serverError.status = 500;
    // This body breaks off after the comma, so parsing itself fails. The array below parses well
    // but is no object. Both must end as MalformedReply, since the handlers take a QJsonObject.
    CapturingServer::Reply notJson = jsonReply("{\"code\":0,");
    CapturingServer::Reply arrayBody = jsonReply("[1,2]");
    const Case cases[] = {
        {"content type application/json", wrongType, HttpError::Kind::ContentType},
        {"status 500", serverError, HttpError::Kind::HttpStatus},
        {"malformed JSON", notJson, HttpError::Kind::MalformedReply},
        {"JSON that is no object", arrayBody, HttpError::Kind::MalformedReply},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder lives for the whole test, so without this the second case would find two
        // messages in its list.
        alerts->clear();
        server.setReply(c.reply);
        const Outcome o = runGetMyInfo();
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.kind, c.kind);
        // Comparing the whole list checks the number of alerts and their text in one step.
        EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
    }
}

TEST_F(HttpTransportTest, ReplyLongerThanTheCapFailsAsMalformed)
{
    // A well-formed reply one byte past the cap on reply bodies.
    QByteArray body = R"({"code":0,"desc":")";
    // The opening part is 18 bytes and the closing quote and brace are 2, so the filler is the cap
    // + 1 - 18 - 2 bytes and the whole body comes to exactly the cap + 1.
    body += QByteArray(kMaxReplyBytes + 1 - body.size() - 2, 'x') + "\"}";
    server.setReply(jsonReply(body));
    // A wait longer than the default 5000 ms leaves time to send and receive the large body.
    const Outcome o = runGetMyInfo(30000);
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.failures, 1);
    // The body is valid JSON with code 0, so its length alone must cause this kind.
    EXPECT_EQ(o.kind, HttpError::Kind::MalformedReply);
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}

TEST_F(HttpTransportTest, RefusedConnectionAlertsOnce)
{
    // Redirects the client after the fixture has already pointed it at the capturing server, which
    // works because the base address is taken from the environment when a request is made.
    pointAt(QStringLiteral("http://127.0.0.1:%1/").arg(unusedLoopbackPort()));
    const Outcome o = runGetMyInfo();
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.kind, HttpError::Kind::Connection);
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}

TEST_F(HttpTransportTest, AQuietLookUpFailsToItsHandlerWithoutTheAlert)
{
    CapturingServer::Reply serverError;
    serverError.status = 500;
    // The refused connection has to stay last: it points the client away from the capturing
    // server, and nothing in the loop points it back, so a case with a reply placed after it would
    // never get that reply.
    const struct
    {
        const char *what;
        std::optional<CapturingServer::Reply> reply; // none: nobody listens
        HttpError::Kind kind;
    } cases[] = {
        {"status 500", serverError, HttpError::Kind::HttpStatus},
        {"malformed JSON", jsonReply("{\"code\":0,"), HttpError::Kind::MalformedReply},
        {"refused connection", std::nullopt, HttpError::Kind::Connection},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        alerts->clear();
        if (c.reply)
            server.setReply(*c.reply);
        else
            pointAt(QStringLiteral("http://127.0.0.1:%1/").arg(unusedLoopbackPort()));
        // Shared with the handler, because a failed ASSERT below leaves the test while the request
        // may still be running.
        auto failures = std::make_shared<QList<HttpError::Kind>>();
        HttpUtil::sharedManager().postQuietly(
            *HttpUtil::findAction(QStringLiteral("getListUserByIds")), {{QStringLiteral("p.str1"), QStringLiteral("[2006]")}},
            [](HttpOperation *, const QJsonObject &) { ADD_FAILURE() << "no success expected"; },
            [failures](HttpOperation *, const HttpError &e) { failures->append(e.kind); });
        // The alert would come before the handler.
        ASSERT_TRUE(waitUntil([&] { return !failures->isEmpty(); }));
        // A list with exactly one kind shows both that the handler ran once and why.
        EXPECT_EQ(*failures, QList<HttpError::Kind>{c.kind});
        EXPECT_TRUE(alerts->messages().isEmpty()) << alerts->messages().join('|').toStdString();
    }
}

TEST_F(HttpTransportTest, SlowReplyTimesOut)
{
    CapturingServer::Reply slow;
    // The server answers after 600 ms while the client gives up after 100 ms, so the timeout comes
    // well before the reply.
    slow.delayMs = 600;
    server.setReply(slow);
    // The manager is shared by all tests, so this value outlives the test until the fixture's
    // SetUp puts back 30000.
    HttpUtil::sharedManager().setTimeoutMs(100);
    const Outcome o = runGetMyInfo();
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.kind, HttpError::Kind::Timeout);
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}

TEST_F(HttpTransportTest, FailedUploadCallsOnlyTheFailureHandler)
{
    server.setReply([] { CapturingServer::Reply r; r.status = 500; return r; }());
    int failures = 0;
    // The second argument fills the multipart body, here with one tiny picture.
    HttpUtil::sharedManager().updateHeadIcon(
        {}, [](MultipartFormData &f) { f.appendPicture("x"); }, [](HttpOperation *, const QJsonObject &) {},
        [&](HttpOperation *, const HttpError &) { ++failures; });
    ASSERT_TRUE(waitUntil([&] { return failures == 1; }));
    // The same status 500 raises the network alert for getMyInfo, but an upload leaves the
    // reporting to its own failure handler.
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(HttpTransportTest, BusinessErrorReachesTheSuccessHandlerWithoutAlert)
{
    // The transport succeeds here and only the code in the body reports an error. The code is sent
    // as a string, and replyCode must still turn it into the number 104001.
    server.setReply(jsonReply(R"({"code":"104001","desc":"不是用户"})"));
    QJsonObject seen;
    HttpUtil::sharedManager().allInOne({}, [&](HttpOperation *, const QJsonObject &r) { seen = r; });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(replyCode(seen), 104001);
    EXPECT_TRUE(alerts->shown().empty());
}

// The fixture starts with the login flag at 0. The expired code 100000 then goes to the success
// handler like any other reply and must not start a re-login.
TEST_F(HttpTransportTest, ExpiredLoginWhileLoggedOutChangesNothing)
{
    server.setReply(jsonReply(R"({"code":100000})"));
    const Outcome o = runGetMyInfo();
    EXPECT_EQ(o.successes, 1);
    // Gives a re-login queued behind the handler the chance to start before the requests are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.count(QStringLiteral("/auth/verify")), 0);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpTransportTest, ExpiredLoginWhileLoggedInSendsExactlyOneRelogin)
{
    auto &store = SecureStore::shared();
    // The stored values contain percent escapes on purpose, to show further down that they travel
    // unchanged.
    store.setValue(SessionKeys::kLoginUserName, QStringLiteral("NAME%3D"));
    store.setValue(SessionKeys::kLoginUserPassword, QStringLiteral("PASS%2B"));
    store.setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=old;"));
    // Without this flag the expired replies would start no re-login, as the test above shows.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    server.setReplyForPath(QStringLiteral("/app/getMyInfo"), jsonReply(R"({"code":100000,"desc":"expired"})"));
    CapturingServer::Reply relogin = jsonReply(R"({"code":0,"data":{"id":1024,"realname":"张三","avatar":"a.png"}})");
    relogin.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("JSESSIONID=new; Path=/; HttpOnly")));
    relogin.delayMs = 150; // keeps the re-login in flight while the second expired reply arrives
    server.setReplyForPath(QStringLiteral("/auth/verify"), relogin);

    // Two requests in flight that both come back expired start one re-login, not two.
    int successes = 0;
    // Both requests are sent before the event loop handles any reply, so the second expired reply
    // cannot profit from the first one's re-login.
    for (int i = 0; i < 2; ++i)
        HttpUtil::sharedManager().getMyInfo({}, [&](HttpOperation *, const QJsonObject &) { ++successes; });
    ASSERT_TRUE(waitUntil([&] { return successes == 2; }));
    // Expired replies count as successes, so the wait above can end while the re-login is still
    // delayed. The stored values are settled only after this second wait.
    ASSERT_TRUE(waitUntil([&] { return !KIVAccountUtilBsn::sharedAccountUtilBsn().reloginInFlight(); }));
    EXPECT_EQ(server.count(QStringLiteral("/auth/verify")), 1);
    EXPECT_EQ(server.count(QStringLiteral("/app/getMyInfo")), 2); // the expired request is not repeated
    CapturingServer::Request verify;
    for (const auto &r : server.requests())
        if (r.path == QStringLiteral("/auth/verify"))
            verify = r;
    // The server must see the stored text as it is: NAME%3D arrives as NAME%3D and not as NAME=.
    EXPECT_EQ(verify.form.value(QStringLiteral("p.str1")), QStringLiteral("NAME%3D"));
    EXPECT_EQ(verify.form.value(QStringLiteral("p.str2")), QStringLiteral("PASS%2B"));
    // This field carries the device token, and the fixture cleared the defaults, so it is empty.
    EXPECT_EQ(verify.form.value(QStringLiteral("p.str3")), QString());
    EXPECT_TRUE(alerts->shown().empty());
    EXPECT_EQ(store.value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=new;"));
    // The reply gives the id as the number 1024, and it is stored as text.
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserId), QStringLiteral("1024"));
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 1);
}

TEST_F(HttpTransportTest, ReloginAnsweredWithExpiredDoesNotLoop)
{
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    // The reply is set for no particular path, so the re-login gets the same expired code as the
    // request that caused it.
    server.setReply(jsonReply(R"({"code":100000})"));
    runGetMyInfo();
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("/auth/verify")) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !KIVAccountUtilBsn::sharedAccountUtilBsn().reloginInFlight(); }));
    // A fixed watch, since the check is that nothing more happens: a looping re-login,
    // at once or after a pause of its own, would have sent another request by then.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(server.count(QStringLiteral("/auth/verify")), 1);
    // One getMyInfo and one re-login make two; a third request of either sort would show a loop.
    EXPECT_EQ(server.requests().size(), 2);
}
