// Events, news, application forms and the back end's web pages.
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "tests/samplebackend/SampleBackendFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// JSON actions go through the inherited `call`, web pages and pictures through `get`. The two
// differ in login: `logIn` changes the stored cookie, while `get` sends just the headers it is
// given, so a page test passes its own Cookie header.
class SampleBackendWebTest : public SampleBackendFixture
{
protected:
    void logIn() { SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024)); }

    // A GET with the given headers; the body, empty on failure.
    QByteArray get(const QString &pathAndQuery, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        // The manager is local to the call, so the reply has to be finished, read and deleted
        // before the function returns.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(backend.baseUrl() + pathAndQuery));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = network.get(request);
        // The request runs asynchronously, and reading before it finishes could return part of the
        // body. EXPECT is used because ASSERT does not compile in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        delete reply;
        return body;
    }
};

TEST_F(SampleBackendWebTest, PagesSeeTheQueryAndTheHeaders)
{
    const QByteArray bare = get(QStringLiteral("app/getExhibitionForum?p.id=12"));
    EXPECT_TRUE(bare.contains("Cookie: <b id=\"cookie\">无</b>"));
    EXPECT_TRUE(bare.contains("Exh-Agent: <b id=\"agent\">无</b>"));
    // The id from the query comes back inside the page's link: `p.id=12` becomes `p.id1=12`.
    EXPECT_TRUE(bare.contains("protocol://gotoPage:action=3&p.opt=1&p.id1=12"));

    // The angle brackets in the agent text are there to show whether the page escapes what it
    // prints.
    const QByteArray full = get(QStringLiteral("app/getExhibitionForum?p.id=12"),
                                {{"Cookie", backend.openSession(1024).toUtf8()}, {"Exh-Agent", "iOS|<9>|1.6.0|25|x"}});
    // The page tells a cookie that is present from a session that is logged in; a real session
    // gives both marks.
    EXPECT_TRUE(full.contains("Cookie: <b id=\"cookie\">有</b>（已登录）"));
    // Header text is escaped into the page.
    EXPECT_TRUE(full.contains("iOS|&lt;9&gt;|1.6.0|25|x"));
    const auto seen = backend.requests(QStringLiteral("/app/getExhibitionForum"));
    // Counted before the request for event 999 below, which goes to the same path.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).fields.value(QStringLiteral("p.id")), QStringLiteral("12"));
    EXPECT_FALSE(seen.at(0).hadCookie);
    EXPECT_TRUE(seen.at(1).hadCookie);

    // An event that does not exist has no page; older GET handlers still answer.
    EXPECT_TRUE(get(QStringLiteral("app/getExhibitionForum?p.id=999")).isEmpty());
    // The first four bytes of the PNG signature. The hex escape ends at `P`, which is not a hex
    // digit.
    EXPECT_TRUE(get(QStringLiteral("pic/exh/101.png")).startsWith("\x89PNG"));
}

TEST_F(SampleBackendWebTest, NewsPagesEndAtTheirTotal)
{
    const QJsonObject types = call("listExhNewsType", {{QStringLiteral("p.id"), QStringLiteral("101")}, {QStringLiteral("p.ts"), 0}});
    const QJsonArray typeList = types.value(QStringLiteral("data")).toArray();
    // An assertion, because the first type is read from the list on the next line.
    ASSERT_EQ(typeList.size(), 3);
    const QString firstType = QString::number(typeList.at(0).toObject().value(QStringLiteral("id")).toInt());
    int rows = 0;
    // At 10 rows a page, 25 rows come as 10, 10, 5 and 0. The fourth page asks past the end, so a
    // back end that repeated rows there would push the sum above 25.
    for (const char *page : {"1", "2", "3", "4"}) {
        const QJsonObject data = call("getPageExhNews", {{QStringLiteral("p.id"), firstType},
                                                         {QStringLiteral("p.q.no"), QLatin1String(page)},
                                                         {QStringLiteral("p.q.size"), QStringLiteral("10")},
                                                         {QStringLiteral("p.q.ts"), QString()}})
                                     .value(QStringLiteral("data"))
                                     .toObject();
        EXPECT_EQ(data.value(QStringLiteral("total")).toInt(), 25);
        // The three top items come again with each page and are kept apart from `list`, so they do
        // not count towards `rows`.
        EXPECT_EQ(data.value(QStringLiteral("top")).toArray().size(), 3);
        rows += data.value(QStringLiteral("list")).toArray().size();
    }
    EXPECT_EQ(rows, 25);
}

TEST_F(SampleBackendWebTest, ApplicationsNeedTheirRequiredFieldsAndAreKept)
{
    const HttpParams form{{QStringLiteral("p.id"), QStringLiteral("101")}};
    EXPECT_EQ(replyCode(call("getApplyForm4Visitor", form)), kLoginExpiredCode);
    logIn();
    // The form is kept as received: `send` changes one field and returns the whole object, as the
    // apply action expects it.
    QJsonObject data = call("getApplyForm4Visitor", form).value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("status")).toInt(), 0);
    QJsonArray custom = data.value(QStringLiteral("custom")).toArray();
    // Field 1 is the required one that the rest of the test fills in, so the test stops if the
    // sample form changes its order.
    ASSERT_EQ(custom.at(1).toObject().value(QStringLiteral("required")).toInt(), 1);

    // QJson values are copies, so a change has to be written back at each level: the value into
    // the field, the field into `custom`, `custom` into `data`. Leaving out one step would send
    // the old form.
    auto send = [&](const QString &name) {
        QJsonObject field = custom.at(1).toObject();
        field.insert(QStringLiteral("value"), QJsonArray{name});
        custom.replace(1, field);
        data.insert(QStringLiteral("custom"), custom);
        return call("applyVisitor", {{QStringLiteral("p.id"), QStringLiteral("101")},
                                     {QStringLiteral("p.str1"), QString::fromUtf8(QJsonDocument(data).toJson())}});
    };
    // Blanks alone count as not filled in, and the reply names the missing field.
    const QJsonObject refused = send(QStringLiteral("  "));
    EXPECT_NE(replyCode(refused), 0);
    EXPECT_EQ(replyDesc(refused), QStringLiteral("请填写姓名"));
    // Text that is not JSON has its own code, apart from the one for a missing field.
    EXPECT_EQ(replyCode(call("applyVisitor", {{QStringLiteral("p.id"), QStringLiteral("101")},
                                               {QStringLiteral("p.str1"), QStringLiteral("{not json")}})),
              107101);
    // Neither refusal above closed the form, so the same user can still apply.
    EXPECT_EQ(replyCode(send(QStringLiteral("李四"))), 0);

    const QJsonObject again = call("getApplyForm4Visitor", form).value(QStringLiteral("data")).toObject();
    // The status goes from 0 to 1 once an application is stored, and the form comes back with the
    // name that was sent.
    EXPECT_EQ(again.value(QStringLiteral("status")).toInt(), 1);
    EXPECT_EQ(again.value(QStringLiteral("custom")).toArray().at(1).toObject().value(QStringLiteral("value")).toArray(),
              QJsonArray{QStringLiteral("李四")});
    // The exhibitor form of the same exhibition is still open.
    EXPECT_EQ(call("getApplyForm4Exhibitor", form).value(QStringLiteral("data")).toObject().value(QStringLiteral("status")).toInt(), 0);
}
