// What each back-end action puts on the wire.
#include "tests/net/NetTestFixture.h"
#include "support/TestUtil.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// Checks, against a live capturing server, the bytes the HTTP client sends for its operations. A
// table of operation names and paths is kept apart from the client's own macro table, and a map of
// closures built from that macro table lets one test call each listed operation by name and
// compare the captured request with the row. The other tests cover what a single row cannot show:
// cookie handling, multipart file names, and requests made by GET and HEAD. Requests finish
// asynchronously, so a test starts a call, waits for its handler or for the server's count, and
// reads the captured requests only then.
struct Expected
{
    const char *name;
    const char *path;
    bool upload;
};

// The back end's catalogue, written out independently of the client's own table.
const Expected kExpected[] = {
    {"accountVerify", "/auth/verify", false},
    {"accountVertify", "/auth/vertify", false},
    {"accountRegister", "/auth/reg", false},
    {"resetPassword", "/auth//pwd", false},
    {"getVcode", "/auth//vcode", false},
    {"accountLogout", "/app/logout", false},
    {"updatePwd", "/app/updatePwd", false},
    {"getMyInfo", "/app/getMyInfo", false},
    {"updateMyInfo", "/app/updateMyInfo", false},
    {"updateHeadIcon", "/app/updateAvatar", true},
    {"getLastVer", "/app/getLastVer", false},
    {"getMyOrgAuth", "/app/getMyOrgAuth", false},
    {"joinOrg", "/app/joinOrg", false},
    {"searchExhibition", "/app/searchExhibition", false},
    {"searchPavilion", "/app/searchPavilion", false},
    {"searchExhibitor", "/app/searchExhibitor", false},
    {"searchProduct", "/app/searchProduct", false},
    {"searchProductByExhibitorId", "/app/searchProductByExhibitor_id", false},
    {"searchProductDetail", "/app/searchProductDetail", false},
    {"searchBoothByExhibitionId", "/app/searchBooth", false},
    {"getExhibition", "/app/getExhibition", false},
    {"getPavilion", "/app/getPavilion", false},
    {"getExhibitor", "/app/getExhibitor", false},
    {"getProduct", "/app/getProduct", false},
    {"getListExhibitionType", "/app/listBoothType", false},
    {"getListExhibitionLayout", "/app/listExhibitionLayout", false},
    {"getExhQueryOption", "/app/getExhQueryOption", false},
    {"getListBillboard", "/app/listBillboard", false},
    {"bb", "/app/bb", false},
    {"favorExh", "/app/favorExh", false},
    {"listExhFavor", "/app/listExhFavor", false},
    {"getPageExh", "/app/pageExh", false},
    {"getListExhibitionForum", "/app/listExhibitionForum", false},
    {"getApplyForm4Exhibitor", "/app/getApplyForm4Exhibitor", false},
    {"getApplyForm4Visitor", "/app/getApplyForm4Visitor", false},
    {"applyExhibitor", "/app/applyExhibitor", false},
    {"applyVisitor", "/app/applyVisitor", false},
    {"followEnterprise", "/app/followExhibitor", false},
    {"getListFollowedEnterprise", "/app/listFollowedExhibitor", false},
    {"getListEeUser", "/app/listEeu", false},
    {"getOrg", "/app/getOrg", false},
    {"searchOrg", "/app/searchOrg", false},
    {"listExhNewsType", "/app/listExhNewsType", false},
    {"getPageExhNews", "/app/pageExhNews", false},
    {"getExhNews", "/app/getExhNews", false},
    {"getPageExhNotice", "/app/pageExhNotice", false},
    {"getPageExhibitorNotice", "/app/pageExhibitorNotice", false},
    {"getPageExhTicket", "/app/pageExhTicket", false},
    {"verifyExhTicket", "/manage/verifyExhTicket", false},
    {"verifyCheckin", "/manage/verifyCheckin", false},
    {"getListUserCard", "/app/listUserCard", false},
    {"addUserCard", "/app/addUserCard", false},
    {"updateUserCard", "/app/updateUserCard", false},
    {"delUserCard", "/app/delUserCard", false},
    {"getUserCard", "/app/getUserCard", false},
    {"sendContacts", "/app/sendContacts", false},
    {"receiveContacts", "/app/receiveContacts", false},
    {"addContacts", "/app/addContacts", false},
    {"getListContacts", "/app/listContacts", false},
    {"getContactsEx", "/app/getContactsEx", false},
    {"delContacts", "/app/delContacts", false},
    {"moveContacts", "/app/moveContacts", false},
    {"addContactsGroup", "/app/addContactsGroup", false},
    {"updateContactsGroup", "/app/updateContactsGroup", false},
    {"delContactsGroup", "/app/delContactsGroup", false},
    {"addContactsCard", "/app/addContactsCard", true},
    {"allInOne", "/app/allInOne", false},
    {"openCardRoom", "/app/openCardRoom", false},
    {"joinCardRoom", "/app/joinCardRoom", false},
    {"getListCardRoomer", "/app/listCardRoomer", false},
    {"getUserInfo", "/app/getUserInfo", false},
    {"followUser", "/app/followUser", false},
    {"searchFollow", "/app/searchFollow", false},
    {"searchMyFollow", "/app/searchMyFollow", false},
    {"searchContacts", "/app/searchContacts", false},
    {"listPendingContacts", "/app/listPendingContacts", false},
    {"getListFriend", "/app/listFriend", false},
    {"addFriend", "/app/addFriend", false},
    {"delFriend", "/app/delFriend", false},
    {"searchUser", "/app/searchUser", false},
    {"getListUserByIds", "/app/listUserByIds", false},
    {"listForumType", "/app/listForumType", false},
    {"searchForum", "/app/searchForum", false},
    {"searchFollowForum", "/app/searchFollowForum", false},
    {"searchMyForum", "/app/searchMyForum", false},
    {"searchForumReply", "/app/searchForumReply", false},
    {"searchMyForumReply", "/app/searchMyForumReply", false},
    {"getForumDetail", "/app/getForumDetail", false},
    {"getForumReplyDetail", "/app/pageForumReply", false},
    {"addForumReply", "/app/addForumReply", false},
    {"likeForum", "/app/likeForum", false},
    {"delForum", "/app/delForum", false},
    {"delForumReply", "/app/delForumReply", false},
    {"addForumBBS", "/app/addForum", true},
    {"updateForumBBS", "/app/updateForum", true},
    {"searchUserForum", "/app/searchUserForum", false},
};

// Calls an operation by name through its own method, so a wrong row in the client's table
// and a method bound to the wrong row both show.
using Invoker = std::function<void(const HttpParams &, HttpSuccess, HttpFailure)>;
// Expands the client's macro table into one closure per operation, keyed by the method's name.
// Each closure captures the shared manager that the local reference is bound to, so it stays
// usable after this function returns. The upload rows take an extra form-building argument, which
// their closures fill in so that both kinds fit the one Invoker signature.
QHash<QString, Invoker> invokers()
{
    QHash<QString, Invoker> out;
    auto &http = HttpUtil::sharedManager();
// The name is used twice, once as text for the key and once as the method to call, so the two
// cannot drift apart. The group and path arguments are dropped on purpose: the path under test has
// to come from what the method really sends.
#define EXH_INVOKE_ACTION(name, group, path) \
    out.insert(QStringLiteral(#name), [&http](const HttpParams &p, HttpSuccess s, HttpFailure f) { http.name(p, s, f); });
// Uploads get a fixed picture payload here, which the per-action test later looks for in the
// captured file part.
#define EXH_INVOKE_UPLOAD(name, group, path) \
    out.insert(QStringLiteral(#name), [&http](const HttpParams &p, HttpSuccess s, HttpFailure f) { \
        http.name(p, [](MultipartFormData &form) { form.appendPicture("PNGDATA"); }, s, f); \
    });
    // A row added to the client's table turns up here by itself, but it needs a matching row in
    // kExpected too, or the catalogue test fails on the size.
    EXH_HTTP_ACTIONS(EXH_INVOKE_ACTION, EXH_INVOKE_UPLOAD)
#undef EXH_INVOKE_ACTION
#undef EXH_INVOKE_UPLOAD
    return out;
}

// Values that break under careless encoding. In a form body a bare "+" reads as a space, "&"
// starts a new field and "=" splits name from value, so "a+b&c=d 展会" survives only if it is
// escaped. The number has to arrive as the text "42", and the JSON text has to arrive as one plain
// value with its quotes and braces intact.
const HttpParams kTrickyFields{
    {QStringLiteral("p.str1"), QStringLiteral("a+b&c=d 展会")},
    {QStringLiteral("p.id"), 42},
    {QStringLiteral("p.q.k"), QStringLiteral("{\"status\":4}")},
};
} // namespace

// Adds nothing to NetTest; it only gives these tests a suite name of their own. The server and
// alerts members used below come from the base.
class HttpActionsTest : public NetTest
{
};

// Compares counts, not names: equal sizes plus distinct names rule out a missing or doubled row.
// That the names themselves agree is left to the next test, which looks up every expected name
// among the closures.
TEST_F(HttpActionsTest, CatalogueHasEveryActionOnce)
{
    const auto actions = HttpUtil::actions();
    ASSERT_EQ(actions.size(), std::size(kExpected));
    // The set folds duplicates together. If one name stood in two rows, the list would still have
    // the right size but the set would be one short.
    QSet<QString> names;
    for (const auto &a : actions)
        names.insert(QString::fromLatin1(a.name));
    EXPECT_EQ(names.size(), static_cast<qsizetype>(std::size(kExpected)));
}

// Runs each row of kExpected through its closure with the same tricky fields and checks the one
// request that results. Plain and upload operations share the checks on method, path, cookie and
// fields, then part ways on the agent header, the content type and the files.
TEST_F(HttpActionsTest, EveryActionPostsItsFormToItsPath)
{
    // Stored before the first call because every request in the loop is expected to carry exactly
    // this text as its Cookie header.
    SecureStore::shared().setValue(QStringLiteral("Cookie"), QStringLiteral("JSESSIONID=abc;"));
    const auto calls = invokers();
    for (const Expected &e : kExpected) {
        // Puts the operation's name into each failure message, without which a failed check in the
        // loop would not tell which row it belongs to.
        SCOPED_TRACE(e.name);
        // Captured requests and alerts pile up across calls, so both are emptied for each row.
        // Otherwise the count of one request and the check for no alerts would see the rows
        // before.
        server.clear();
        alerts->clear();
        bool succeeded = false;
        // QHash::value gives an empty std::function for an unknown key, and calling that throws.
        // The assertion turns a missing operation into a readable failure first.
        ASSERT_TRUE(calls.contains(QString::fromLatin1(e.name)));
        // No failure handler is passed, so an operation that fails shows up as the wait below
        // running out.
        calls.value(QString::fromLatin1(e.name))(kTrickyFields, [&](HttpOperation *, const QJsonObject &) { succeeded = true; }, {});
        ASSERT_TRUE(waitUntil([&] { return succeeded; }));
        const auto requests = server.requests();
        // Must be an assertion that stops the test, because first() on an empty list is not
        // allowed. It also catches an operation that posts twice.
        ASSERT_EQ(requests.size(), 1);
        const auto &r = requests.first();
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        // The path is compared exactly as listed, including any doubled slash, so a client that
        // tidied its URLs would fail here.
        EXPECT_EQ(r.path, QString::fromLatin1(e.path));
        EXPECT_EQ(r.header(QStringLiteral("Cookie")), QStringLiteral("JSESSIONID=abc;"));
        EXPECT_EQ(r.form.value(QStringLiteral("p.str1")), QStringLiteral("a+b&c=d 展会"));
        // The field went in as the integer 42; a form has only text, so the comparison is with a
        // string.
        EXPECT_EQ(r.form.value(QStringLiteral("p.id")), QStringLiteral("42"));
        EXPECT_EQ(r.form.value(QStringLiteral("p.q.k")), QStringLiteral("{\"status\":4}"));
        // An upload must differ from a plain action in three ways: its agent header ends in the
        // extra field "|99", its body holds exactly one file part, and the form fields travel
        // beside that part.
        if (e.upload) {
            EXPECT_EQ(r.header(QStringLiteral("Exh-Agent")), QStringLiteral("iOS|9.3|1.6.0|25|iPhone|99"));
            // Stops the test before files[0] is read from an empty list.
            ASSERT_EQ(r.files.size(), 1);
            EXPECT_EQ(r.files[0].name, QStringLiteral("p.file1.file"));
            EXPECT_EQ(r.files[0].contentType, QStringLiteral("image/png"));
            EXPECT_EQ(r.files[0].content, QByteArray("PNGDATA"));
        } else {
            EXPECT_EQ(r.header(QStringLiteral("Exh-Agent")), QStringLiteral("iOS|9.3|1.6.0|25|iPhone"));
            // Only the start is compared, so a parameter such as a charset may follow the media
            // type.
            EXPECT_TRUE(r.header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("application/x-www-form-urlencoded")));
            EXPECT_TRUE(r.files.isEmpty());
        }
        // A successful call must leave the user undisturbed, whatever the operation.
        EXPECT_TRUE(alerts->shown().empty());
    }
}

// Covers the two empty cases the loop above never reaches: no stored cookie must mean no Cookie
// header at all, not an empty one, and no fields must mean a body of zero bytes. The agent header
// is still sent.
TEST_F(HttpActionsTest, NoCookieHeaderWithoutStoredCookieAndEmptyFormWithoutFields)
{
    bool done = false;
    HttpUtil::sharedManager().accountLogout({}, [&](HttpOperation *, const QJsonObject &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // value(0) yields a default request when the list is empty, where an index would be out of
    // range.
    const auto r = server.requests().value(0);
    EXPECT_FALSE(r.hasHeader(QStringLiteral("Cookie")));
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.header(QStringLiteral("Exh-Agent")), QStringLiteral("iOS|9.3|1.6.0|25|iPhone"));
}

// The cookie header comes from the secure store alone. A network stack that keeps cookies by
// itself would answer the second request with the server's cookie, and this test would catch it.
TEST_F(HttpActionsTest, ServerSetCookieIsNeverSentBackByItself)
{
    CapturingServer::Reply reply;
    // Path=/ makes the cookie fit every address on the server, so a working cookie jar would have
    // no reason to hold it back from the second request.
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("JSESSIONID=fromserver; Path=/")));
    server.setReply(reply);
    // A counter rather than a flag, so that the second wait cannot be satisfied by the first
    // reply.
    int done = 0;
    HttpUtil::sharedManager().getLastVer({}, [&](HttpOperation *, const QJsonObject &) { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    // Sent only after the first reply has been handled, when the Set-Cookie header has already
    // reached the client.
    HttpUtil::sharedManager().getLastVer({}, [&](HttpOperation *, const QJsonObject &) { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_FALSE(server.requests().value(1).hasHeader(QStringLiteral("Cookie")));
}

// Sends two pictures and a movie in one form. All three parts share one field name, so only the
// index at the end of the file name tells them apart.
TEST_F(HttpActionsTest, ForumUploadNamesEveryFilePartAlikeWithIndexedFileNames)
{
    bool done = false;
    qint64 lastTotal = 0;
    HttpOperation *op = HttpUtil::sharedManager().addForumBBS(
        {{QStringLiteral("p.forum.title"), QStringLiteral("标题")}},
        [](MultipartFormData &form) {
            // The second argument is the index that shows up in the file name and the third marks
            // a movie: index 2 with true ends in "2.mov", index 0 with false in "0.png".
            form.appendAttachment("first", 0, false);
            form.appendAttachment("second", 1, false);
            form.appendAttachment("movie", 2, true);
        },
        [&](HttpOperation *, const QJsonObject &) { done = true; });
    ASSERT_NE(op, nullptr);
    // Attached after the call has returned but before the wait below, so that it is in place while
    // the test waits for the upload.
    op->setUploadProgressHandler([&](qint64, qint64 total, qint64) { lastTotal = total; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const auto r = server.requests().value(0);
    EXPECT_EQ(r.form.value(QStringLiteral("p.forum.title")), QStringLiteral("标题"));
    ASSERT_EQ(r.files.size(), 3);
    // Seventeen digits, then the one-digit index, then the extension. The anchors at both ends
    // reject a name with anything before or after.
    const QRegularExpression stem(QStringLiteral("^\\d{17}(\\d)\\.(png|mov)$"));
    const char *endings[] = {"0.png", "1.png", "2.mov"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.files[i].name, QStringLiteral("p.file1.file"));
        EXPECT_TRUE(stem.match(r.files[i].fileName).hasMatch()) << r.files[i].fileName.toStdString();
        // The pattern accepts either extension with any index, so this check ties each position to
        // its own ending.
        EXPECT_TRUE(r.files[i].fileName.endsWith(QLatin1String(endings[i])));
    }
    EXPECT_EQ(r.files[2].contentType, QStringLiteral("video/mov"));
    // Starts at zero, so this also fails if the progress handler was never called.
    EXPECT_GT(lastTotal, 0);
}

// Requests to a full URL made by GET or HEAD put their fields in the query and leave out both the
// agent header and the login cookie.
TEST_F(HttpActionsTest, GetAndHeadCarryTheFieldsAsQueryWithoutTheTwoHeaders)
{
    // With a cookie in the store, its absence from the requests below means it was left out, not
    // that there was none to send.
    SecureStore::shared().setValue(QStringLiteral("Cookie"), QStringLiteral("JSESSIONID=abc;"));
    bool done = false;
    // The "+" is the telling character again: unescaped in a query it could be read back as a
    // space.
    HttpUtil::sharedManager().netRequestGetWithUrl(server.baseUrl() + QStringLiteral("p/page"),
                                                   {{QStringLiteral("p.id"), QStringLiteral("a+b 展")}},
                                                   [&](HttpOperation *, const QJsonObject &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // This call takes no success handler here, so the test waits for the server to have seen two
    // requests instead.
    HttpUtil::sharedManager().netRequestHeadWithUrl(server.baseUrl() + QStringLiteral("p/page"), {});
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].method, QStringLiteral("GET"));
    EXPECT_EQ(requests[0].form.value(QStringLiteral("p.id")), QStringLiteral("a+b 展"));
    EXPECT_EQ(requests[1].method, QStringLiteral("HEAD"));
    for (const auto &r : requests) {
        EXPECT_FALSE(r.hasHeader(QStringLiteral("Exh-Agent")));
        EXPECT_FALSE(r.hasHeader(QStringLiteral("Cookie")));
    }
}
