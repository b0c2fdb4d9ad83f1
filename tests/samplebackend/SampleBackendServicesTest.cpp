/*
 * Calls the sample back end's exhibition, booth, exhibitor and search actions and compares the
 * replies with its sample data. Most replies pass through one helper that takes out the `data`
 * object, while actions that answer with a list have their array read directly. The login state
 * lives in the shared secure store: a test puts a session cookie there, and the calls that follow
 * act for that user until another cookie replaces it. Expected totals and ids are tied to the
 * sample data, so a change there has to be matched here.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/net/SessionKeys.h"
#include "tests/samplebackend/SampleBackendFixture.h"

#include <gtest/gtest.h>

namespace {
// A reply whose `data` is missing or is an array gives an empty object, and its values then read
// as 0 or empty. Check the reply's code as well where that difference matters.
QJsonObject data(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toObject();
}
} // namespace

using SampleBackendServicesTest = SampleBackendFixture;

TEST_F(SampleBackendServicesTest, EveryExhibitionHasADetail)
{
    // The ids come from the fixture itself, so an exhibition added there is tested without a
    // change here.
    for (const QJsonValue &v : backend.fixture(QStringLiteral("exhibitions")).toArray()) {
        const QString id = QString::number(v.toObject().value(QStringLiteral("id")).toInteger());
        const QJsonObject reply = call("getExhibition", {{QStringLiteral("p.id"), id}});
        ASSERT_EQ(reply.value(QStringLiteral("code")).toInt(), 0) << id.toStdString();
        const QJsonObject d = data(reply);
        EXPECT_EQ(d.value(QStringLiteral("name")), v.toObject().value(QStringLiteral("name")));
        // `carousel` and `guide` are texts that hold JSON, so each is parsed first; a text that
        // does not parse gives a null document, and isArray() is false.
        EXPECT_TRUE(QJsonDocument::fromJson(d.value(QStringLiteral("carousel")).toString().toUtf8()).isArray());
        EXPECT_TRUE(QJsonDocument::fromJson(d.value(QStringLiteral("guide")).toString().toUtf8()).isArray());
        QList<int> pageIds;
        for (const QJsonValue &bb : d.value(QStringLiteral("bbList")).toArray())
            pageIds << bb.toObject().value(QStringLiteral("page_id")).toInt();
        // The order counts as well as the content, and page 4 is absent on purpose of the
        // comparison: 0, 1, 2, 3, 5.
        EXPECT_EQ(pageIds, (QList<int>{0, 1, 2, 3, 5}));
    }
    EXPECT_EQ(data(call("getExhibition", {{"p.id", "102"}})).value("btns").toArray(), (QJsonArray{2, 9, 7}));
    EXPECT_TRUE(data(call("getExhibition", {{"p.id", "103"}})).value("pavilions").toArray().isEmpty());
    const QJsonObject pavilion = data(call("getExhibition", {{"p.id", "101"}})).value("pavilions").toArray().first().toObject();
    EXPECT_EQ(pavilion.value("latitude"), QStringLiteral("31.2036")) << "coordinates are texts";
    // An unknown id is an error with its own code, not an empty detail.
    EXPECT_EQ(call("getExhibition", {{"p.id", "9"}}).value("code").toInt(), 108001);
}

TEST_F(SampleBackendServicesTest, FollowsAreKeptPerUserAndNeedALogin)
{
    // No cookie is stored yet, so the follow is refused with the code for a missing login.
    EXPECT_EQ(call("favorExh", {{"p.id", "101"}, {"p.int1", "1"}}).value("code").toInt(), 100000);
    SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
    EXPECT_EQ(call("favorExh", {{"p.id", "101"}, {"p.int1", "1"}}).value("code").toInt(), 0);
    EXPECT_EQ(data(call("getExhibition", {{"p.id", "101"}})).value("favor").toInt(), 1);
    // The follow belongs to one exhibition: 102 stays at 0 for the same user.
    EXPECT_EQ(data(call("getExhibition", {{"p.id", "102"}})).value("favor").toInt(), 0);
    SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1025));
    EXPECT_EQ(data(call("getExhibition", {{"p.id", "101"}})).value("favor").toInt(), 0) << "another user's follows";
    // A new session for user 1024 reaches the same follows, since they hang on the user and not on
    // the session.
    SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
    // A `p.int1` of 0 takes the follow back; the next line checks the effect.
    call("favorExh", {{"p.id", "101"}, {"p.int1", "0"}});
    EXPECT_EQ(data(call("getExhibition", {{"p.id", "101"}})).value("favor").toInt(), 0);
}

TEST_F(SampleBackendServicesTest, BoothsPageByCategoryAndKeyword)
{
    const QJsonObject first = data(call("searchBoothByExhibitionId",
                                        {{"p.id", "101"}, {"p.int1", "1"}, {"p.q.k", ""}, {"p.q.no", "3"}, {"p.q.size", "5"}}));
    // The total counts the rows of every page: 13 rows at 5 a page leave 13 - 10 = 3 for page 3.
    EXPECT_EQ(first.value("total").toInt(), 13);
    EXPECT_EQ(first.value("list").toArray().size(), 3);
    const QJsonObject found = data(call("searchBoothByExhibitionId",
                                        {{"p.id", "101"}, {"p.int1", "2"}, {"p.q.k", "华东"}, {"p.q.no", "1"}, {"p.q.size", "5"}}));
    // An assertion, because first() below needs a row to read.
    ASSERT_EQ(found.value("total").toInt(), 1);
    EXPECT_EQ(found.value("list").toArray().first().toObject().value("exhibitor"), QStringLiteral("华东电气集团"));

    // Category billboards follow "p.id2"; those without a category show in every one.
    auto ids = [&](const char *category) {
        QList<int> out;
        for (const QJsonValue &v : call("getListBillboard", {{"p.id1", 2}, {"p.id2", category}}).value("data").toArray())
            out << v.toObject().value("id").toInt();
        return out;
    };
    // Billboard 5 appears under both categories because it has none; 6 and 7 belong to category 1.
    EXPECT_EQ(ids("1"), (QList<int>{5, 6, 7}));
    EXPECT_EQ(ids("3"), (QList<int>{5}));
}

TEST_F(SampleBackendServicesTest, EveryListedExhibitorOpens)
{
    // A page size of 100 brings the booths in one reply, so the loop needs no paging.
    const QJsonArray booths = data(call("searchBoothByExhibitionId",
                                        {{"p.id", "101"}, {"p.int1", "0"}, {"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "100"}}))
                                  .value("list").toArray();
    // Without this, an empty list would skip the loop and let the test pass.
    ASSERT_GT(booths.size(), 10);
    for (const QJsonValue &v : booths) {
        const QJsonObject booth = v.toObject();
        const QString eeId = QString::number(booth.value("ee_id").toInteger());
        // An exhibitor is found by its own id in `p.id1` or by its company's id in `p.id2`; the
        // one not used is sent as 0.
        const QJsonObject reply = call("getExhibitor", {{"p.id1", eeId}, {"p.id2", "0"}});
        ASSERT_EQ(reply.value("code").toInt(), 0) << eeId.toStdString();
        const QJsonObject exhibitor = data(reply);
        // The name in the booth list and the one in the detail have to stay equal, or a visitor
        // would open a differently named company.
        EXPECT_EQ(exhibitor.value("name"), booth.value("exhibitor")) << eeId.toStdString();
        EXPECT_EQ(exhibitor.value("id").toInteger(), booth.value("ee_id").toInteger());
        EXPECT_FALSE(exhibitor.value("brief").toString().isEmpty());
        // By the company too, as a product's page opens it.
        const QString enterprise = QString::number(exhibitor.value("enterprise_id").toInteger());
        EXPECT_EQ(data(call("getExhibitor", {{"p.id1", "0"}, {"p.id2", enterprise}})).value("id"), exhibitor.value("id"));
    }
    EXPECT_EQ(call("getExhibitor", {{"p.id1", "4999"}, {"p.id2", "0"}}).value("code").toInt(), 109001);
}

TEST_F(SampleBackendServicesTest, LayoutsAndSearches)
{
    EXPECT_EQ(call("getListExhibitionLayout", {{"p.id", "101"}}).value("data").toArray().size(), 3);
    EXPECT_EQ(call("getListExhibitionLayout", {{"p.id", "104"}}).value("data").toArray().size(), 12);
    // `total` is the number of matches over all pages, not the rows of the first one.
    struct Case
    {
        const char *action;
        const char *keyword;
        int total;
    };
    for (const Case &c : {Case{"searchPavilion", "", 10}, Case{"searchPavilion", "北京", 1}, Case{"searchExhibitor", "", 25},
                          Case{"searchProduct", "机", 5}}) {
        const QJsonObject d = data(call(c.action, {{"p.q.k", c.keyword}, {"p.q.no", "1"}, {"p.q.size", "5"}}));
        EXPECT_EQ(d.value("total").toInt(), c.total) << c.action << " " << c.keyword;
        // The first page holds at most five rows: 25 exhibitors give 5, the one match for 北京 gives
        // 1.
        EXPECT_EQ(d.value("list").toArray().size(), std::min(5, c.total));
    }
    // This test stores no cookie, so the list of followed companies is refused, while the searches
    // above answer without a login.
    EXPECT_EQ(call("getListFollowedEnterprise", {{"p.q.k", ""}, {"p.q.ts", "0"}}).value("code").toInt(), 100000);
}
