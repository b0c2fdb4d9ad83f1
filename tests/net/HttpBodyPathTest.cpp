// Replies handed to the caller as their body: the layer's checks end every reply as they end
// it on the parsed-tree path, and the records are the tree converter's.
#include "tests/net/NetTestFixture.h"
#include "support/TestUtil.h"

#include "core/model/RecordMapper.h"
#include "core/net/HttpRecords.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace {

// How one request ended, as the caller saw it.
struct Ending
{
    // Both counters are kept, rather than one flag, so that a reply ending twice or in both ways
    // is visible.
    int successes = 0;
    int failures = 0;
    HttpError::Kind kind{};
    // Set only by a success handler, so -1 after a run means that no success handler ran.
    int code = -1;
    QString desc;
    QByteArray records; // the exhibition page as JSON text, "<none>" for no page
    QStringList alerts;
};

// Turns a page into text so that two pages from different readers can be compared with one string
// comparison. No page gets a text of its own, which keeps it distinct from a page without rows.
QByteArray pageText(const std::optional<ExhibitionPage> &page)
{
    return page ? QJsonDocument(RecordMapper::toJson(*page, KeyStyle::ReplyKeys)).toJson(QJsonDocument::Compact)
                : QByteArrayLiteral("<none>");
}

// Shared by both paths so that failures are recorded alike. The handler holds its own reference to
// the record, which stays valid even if the reply comes after the waiting code has given up.
HttpFailure failureInto(const std::shared_ptr<Ending> &e)
{
    return [e](HttpOperation *, const HttpError &error) {
        ++e->failures;
        e->kind = error.kind;
    };
}

// The parsed-tree path: a plain success handler converting the reply object.
std::shared_ptr<Ending> sendByTree()
{
    auto e = std::make_shared<Ending>();
    // Here the whole reply is parsed first, and the handler converts the records from that tree.
    // Its result is the yardstick for the body path.
    HttpUtil::sharedManager().searchExhibition(
        {},
        [e](HttpOperation *, const QJsonObject &reply) {
            ++e->successes;
            e->code = replyCode(reply);
            e->desc = replyDesc(reply);
            e->records = pageText(UtilBsn::sharedUtilBsn().searchExhibitionWithResponseObject(reply));
        },
        failureInto(e));
    return e;
}

// The body path: the records are read while the layer checks the body.
std::shared_ptr<Ending> sendByBody()
{
    auto e = std::make_shared<Ending>();
    // readingRecords joins two things: the reader that takes the page out of the raw body, and the
    // handler that gets the finished page with the envelope. The handler needs no record parsing
    // of its own, only the code and description from the envelope.
    HttpUtil::sharedManager().searchExhibitionBody(
        {},
        readingRecords<std::optional<ExhibitionPage>>(
            &UtilBsn::searchExhibitionFromReplyBody,
            [e](HttpOperation *, const QJsonObject &envelope, std::optional<ExhibitionPage> &page) {
                ++e->successes;
                e->code = replyCode(envelope);
                e->desc = replyDesc(envelope);
                e->records = pageText(page);
            }),
        failureInto(e));
    return e;
}

// The default content type is one that the client accepts. The case that passes "application/json"
// relies on it being refused.
CapturingServer::Reply replyWith(const QByteArray &body, const QByteArray &contentType = "text/javascript")
{
    CapturingServer::Reply r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

} // namespace

// Runs either path through the same steps, so that any difference between two Endings comes from
// the path itself.
class HttpBodyPathTest : public NetTest
{
protected:
    Ending run(std::shared_ptr<Ending> (*send)())
    {
        alerts->clear();
        const std::shared_ptr<Ending> e = send();
        // The result is not checked here. If the wait runs out, both counters stay zero, and the
        // callers' checks on them fail.
        waitUntil([&] { return e->successes + e->failures > 0; });
        // Lets events that are already queued run before the snapshot, so that a second ending or
        // a late alert is counted too.
        QCoreApplication::processEvents();
        Ending out = *e;
        out.alerts = alerts->messages();
        return out;
    }
};

// Sends the same reply down both paths and demands the same Ending. The expected outcome is also
// stated for each case, since two paths that were wrong in the same way would still agree.
TEST_F(HttpBodyPathTest, EveryReplyEndsAsOnTheTreePath)
{
    struct Case
    {
        const char *what;
        CapturingServer::Reply reply;
        bool succeeds;
    };
    // The rows mix types on purpose: one id is the number 7 and the other the text "8", startdate
    // is text and city a number. Both readers must convert such values alike for the page texts to
    // match.
    const QByteArray rows = R"({"total":2,"list":[{"id":7,"name":"第一届","startdate":"17"},{"id":"8","city":3}]})";
    // A reply that carries an error code or data of an unexpected kind still counts as a success
    // here, because the caller is handed the envelope. Failures are bodies that are not a usable
    // JSON object, such as a cut-off text, an array at the top or 80 nested arrays, and a content
    // type that is not accepted.
    const Case cases[] = {
        {"a page", replyWith(R"({"code":0,"desc":"","data":)" + rows + R"(,"ts":1})"), true},
        {"refused with a code", replyWith(R"({"code":"104001","desc":"不是用户","data":)" + rows + "}"), true},
        {"data of the wrong kind", replyWith(R"({"code":0,"data":[1,"x"]})"), true},
        {"rows of the wrong kind", replyWith(R"({"code":0,"data":{"total":"2","list":"none"}})"), true},
        {"a repeated key left to the parser", replyWith(R"({"code":1,"code":0,"data":)" + rows + "}"), true},
        {"malformed", replyWith(R"({"code":0,"data":{"list":[)"), false},
        {"no object", replyWith(R"([{"code":0}])"), false},
        {"nested past the cap", replyWith(R"({"code":0,"data":)" + QByteArray(80, '[') + QByteArray(80, ']') + "}"), false},
        {"wrong content type", replyWith(R"({"code":0})", "application/json"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.setReply(c.reply);
        const Ending tree = run(&sendByTree);
        const Ending body = run(&sendByBody);
        EXPECT_EQ(body.successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(body.failures, c.succeeds ? 0 : 1);
        EXPECT_EQ(body.successes, tree.successes);
        EXPECT_EQ(body.failures, tree.failures);
        // After a success the kind keeps its initial value on both sides, so the comparison holds
        // for every case.
        EXPECT_EQ(body.kind, tree.kind);
        EXPECT_EQ(body.code, tree.code);
        EXPECT_EQ(body.desc, tree.desc);
        EXPECT_EQ(body.records, tree.records);
        EXPECT_EQ(body.alerts, tree.alerts);
    }
}

// The expiry code has to work from the body path as well: the caller still gets its reply, and a
// login with the stored name and password follows in the background.
TEST_F(HttpBodyPathTest, ExpiredSessionOnTheBodyPathStartsOneRelogin)
{
    auto &store = SecureStore::shared();
    // The stored name, the password and the login flag set up a signed-in user, the state in which
    // an expired session can be renewed.
    store.setValue(SessionKeys::kLoginUserName, QStringLiteral("NAME"));
    store.setValue(SessionKeys::kLoginUserPassword, QStringLiteral("PASS"));
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    // Replies are set per path because the two requests need different answers: the search reports
    // the expired session, and the login that follows succeeds.
    server.setReplyForPath(QStringLiteral("/app/searchExhibition"), replyWith(R"({"code":100000,"data":{"total":1}})"));
    server.setReplyForPath(QStringLiteral("/auth/verify"), replyWith(R"({"code":0,"data":{"id":1024}})"));
    const Ending body = run(&sendByBody);
    EXPECT_EQ(body.successes, 1);
    EXPECT_EQ(body.code, kReplyCodeLoginExpired);
    // The login goes out apart from the search's own ending, so its arrival has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("/auth/verify")) == 1; }));
    // Waits until the login has been dealt with as well as sent; the flag is read only after that,
    // and no login is left running when the test ends.
    ASSERT_TRUE(waitUntil([] { return !KIVAccountUtilBsn::sharedAccountUtilBsn().reloginInFlight(); }));
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 1);
}

// The layer's completion itself, without a connection: a body over the size cap is refused
// by every reader, so it ends as a failure on both paths.
TEST_F(HttpBodyPathTest, BodyOverTheSizeCapFailsOnBothPaths)
{
    // Builds a body exactly one byte over the cap. The opening is 18 bytes and the closing 2, so
    // the filler is the cap + 1 - 18 - 2 bytes, and the sum comes to the cap + 1. The text is
    // valid JSON, which leaves its size as the only ground for refusal.
    QByteArray big = R"({"code":0,"desc":")";
    big += QByteArray(kMaxReplyBytes + 1 - big.size() - 2, 'x') + "\"}";
    int successes = 0;
    QList<HttpError::Kind> failures;
    const HttpFailure failure = [&](HttpOperation *, const HttpError &error) { failures << error.kind; };
    const HttpBodySuccess handlers[] = {
        HttpUtil::treeReply([&](HttpOperation *, const QJsonObject &) { ++successes; }),
        readingRecords<std::optional<ExhibitionPage>>(
            &UtilBsn::searchExhibitionFromReplyBody,
            [&](HttpOperation *, const QJsonObject &, std::optional<ExhibitionPage> &) { ++successes; }),
        HttpBodySuccess{}, // no handler at all: still checked for the reply hook
    };
    for (const HttpBodySuccess &handler : handlers) {
        HttpOperation operation(QStringLiteral("searchExhibition"));
        // Called directly with the body, so there is nothing to wait for: the operation lives on
        // the stack for one round, and the results are read right after the loop.
        HttpUtil::completeWithBody(&operation, QStringLiteral("/searchExhibition"), big, false, handler, failure);
    }
    EXPECT_EQ(successes, 0);
    // One entry for each of the three handlers, the empty one included, all of the same kind.
    EXPECT_EQ(failures, QList<HttpError::Kind>(3, HttpError::Kind::MalformedReply));
    // Three failures while the first network alert is still open: one alert.
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}
