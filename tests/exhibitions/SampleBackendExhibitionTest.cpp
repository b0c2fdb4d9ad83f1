// The sample back end's exhibition actions and pictures, as any client sees them.
#include "samplebackend/SampleBackend.h"

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <gtest/gtest.h>

// Talks to the back end over real HTTP with a plain network manager and no screens, so these tests
// pin down the replies themselves: their codes, fields, paging and pictures.
class SampleBackendExhibitionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GT(backend.start(), 0); }

    // Makes an asynchronous request blocking by running a local event loop until it finishes. The
    // reply is handed back still owned by the caller, who puts it in a unique_ptr.
    QNetworkReply *send(QNetworkReply *reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished gives no further signal, and the loop would then never
        // quit.
        if (!reply->isFinished())
            loop.exec();
        return reply;
    }

    QJsonObject post(const QString &action, const QMap<QString, QString> &fields)
    {
        QByteArray body;
        // Keys and values are percent-encoded because a query record is JSON text, and a "&", "="
        // or line break in it would otherwise split or alter the form.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
        QNetworkRequest request(QUrl(backend.baseUrl() + QStringLiteral("app") + action));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        std::unique_ptr<QNetworkReply> reply(send(network.post(request, body)));
        // A body that is not a JSON object comes back as an empty object.
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // Page and size are text, so that a test can also send values that are not numbers.
    QJsonObject search(const QString &k, const QString &page, const QString &size)
    {
        return post(QStringLiteral("/searchExhibition"), {{"p.q.k", k}, {"p.q.no", page}, {"p.q.size", size}});
    }

    // Builds the record sent as p.q.k. A -1 leaves that filter open: query(3) asks for status 3 in
    // any city, query(-1, 2) for city 2 in any status.
    static QString query(int status, int city = -1, int type = -1, const QString &k = QString())
    {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"status", status}, {"city_id", city}, {"type_id", type}, {"k", k}})
                                     .toJson(QJsonDocument::Indented));
    }

    SampleBackend backend;
    QNetworkAccessManager network;
};

TEST_F(SampleBackendExhibitionTest, AboutThirtyExhibitionsAcrossTheThreeStatuses)
{
    int all = 0;
    for (int status : {4, 3, 2}) {
        // A size of 100 is meant to bring each status whole on one page, so the row checks below
        // see all of its exhibitions.
        const QJsonObject data = search(query(status), "1", "100").value("data").toObject();
        const qint64 total = data.value("total").toInteger();
        EXPECT_GE(total, 8) << status;
        all += int(total);
        for (const QJsonValue &row : data.value("list").toArray()) {
            const QJsonObject o = row.toObject();
            EXPECT_EQ(o.value("status").toInt(), status);
            EXPECT_FALSE(o.value("name").toString().isEmpty());
            EXPECT_FALSE(o.value("pavilion").toString().isEmpty());
            EXPECT_TRUE(o.value("pic").toString().startsWith("pic/exh/"));
            EXPECT_LT(o.value("startdate").toInteger(), o.value("enddate").toInteger());
        }
    }
    // Stricter than the limit per status, since three times 8 gives only 24.
    EXPECT_GE(all, 28);
}

TEST_F(SampleBackendExhibitionTest, PagesByNumberAndSizeAndFilters)
{
    const QJsonObject first = search(query(3), "1", "5").value("data").toObject();
    const QJsonObject third = search(query(3), "3", "5").value("data").toObject();
    const qint64 total = first.value("total").toInteger();
    EXPECT_EQ(first.value("list").toArray().size(), 5);
    // Pages 1 and 2 hold ten rows and page 3 the rest, which works for totals from 11 to 15: a
    // total of 13 leaves 3. Sample data outside that range breaks this line.
    EXPECT_EQ(third.value("list").toArray().size(), total - 10);
    // Page 9 would start after 40 rows. Going past the end is an empty list, not an error.
    EXPECT_TRUE(search(query(3), "9", "5").value("data").toObject().value("list").toArray().isEmpty());
    EXPECT_NE(first.value("list").toArray().first(), third.value("list").toArray().first());

    for (const QJsonValue &row : search(query(-1, 2), "1", "100").value("data").toObject().value("list").toArray())
        EXPECT_EQ(row.toObject().value("city").toString(), QStringLiteral("北京"));
    for (const QJsonValue &row : search(query(-1, -1, 5), "1", "100").value("data").toObject().value("list").toArray())
        EXPECT_EQ(row.toObject().value("type_id").toInt(), 5);
    // A plain keyword instead of a query record.
    const QJsonArray keyword = search(QStringLiteral("家具"), "1", "100").value("data").toObject().value("list").toArray();
    // Without this the loop below would pass on a reply with no rows.
    ASSERT_FALSE(keyword.isEmpty());
    for (const QJsonValue &row : keyword)
        EXPECT_TRUE(row.toObject().value("name").toString().contains(QStringLiteral("家具")));
}

TEST_F(SampleBackendExhibitionTest, BadPagingFallsBackInsteadOfFailing)
{
    // The closing brace is left out on purpose so that the text does not parse, and the page and
    // size are unusable as well; the reply must still have code 0.
    const QJsonObject reply = search(QStringLiteral("{\"status\": \"x\""), "-3", "abc");
    EXPECT_EQ(reply.value("code").toInt(), 0);
    EXPECT_EQ(reply.value("data").toObject().value("list").toArray().size(), 0) << "a broken query is a keyword nobody matches";
    const QJsonObject paged = search(query(4), "0", "0").value("data").toObject();
    EXPECT_EQ(paged.value("list").toArray().size(), 1) << "page 1, at least one row";
}

TEST_F(SampleBackendExhibitionTest, BillboardsOfTheHomeAndTheirTaps)
{
    // Here p.id1 is 1 for the home billboards; the booth list sends 2 in the same field.
    const QJsonArray list = post("/listBillboard", {{"p.id1", "1"}}).value("data").toArray();
    ASSERT_GE(list.size(), 3);
    int rewardPops = 0;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        // A missing pop or page_id reads as 0, so billboards without them are not counted.
        if (o.value("page_id").toInt() == 7 && o.value("o").toObject().value("pop").toInt() == 1)
            ++rewardPops;
    }
    EXPECT_EQ(rewardPops, 1);
    // The id is taken from the reply, so the accepted tap does not depend on fixed sample ids. An
    // id that no billboard has must give a code other than 0.
    const int id = list.first().toObject().value("id").toInt();
    EXPECT_EQ(post("/bb", {{"p.id", QString::number(id)}}).value("code").toInt(), 0);
    EXPECT_NE(post("/bb", {{"p.id", "424242"}}).value("code").toInt(), 0);
}

TEST_F(SampleBackendExhibitionTest, PicturesAreServedAlsoBehindADoubleSlash)
{
    // The base address ends in a slash, so the second path, which begins with one, is requested
    // with two in a row.
    for (const QString &path : {QStringLiteral("pic/exh/101.png"), QStringLiteral("/pic/bb/2.png"), QStringLiteral("pic/reward/1.png")}) {
        std::unique_ptr<QNetworkReply> reply(send(network.get(QNetworkRequest(QUrl(backend.baseUrl() + path)))));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << qPrintable(path);
        EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
        // Decoding the bytes shows that the body really is a PNG, which the status and content
        // type alone do not.
        EXPECT_FALSE(QImage::fromData(reply->readAll(), "PNG").isNull()) << qPrintable(path);
    }
    // A path that climbs out of its folder, an unknown folder and another file extension must each
    // be answered with 404.
    for (const QString &path : {QStringLiteral("pic/exh/../accounts.json"), QStringLiteral("pic/none/1.png"), QStringLiteral("pic/exh/1.jpg")}) {
        std::unique_ptr<QNetworkReply> reply(send(network.get(QNetworkRequest(QUrl(backend.baseUrl() + path)))));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404) << qPrintable(path);
    }
}
