// The sample back end's own-data, avatar and scanner actions, through the app's client.
#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"
#include "tests/samplebackend/SampleBackendFixture.h"

#include <gtest/gtest.h>

// Drives the sample back end as user 1024, whose session cookie goes into the secure store before
// a test body runs. Form actions pass through the inherited call(), which hands back the JSON
// reply, while picture uploads and plain downloads use blocking helpers defined here. The tests
// judge a reply by its code, description or data, and where a change has to last they send a
// second request to see its effect.
class SampleBackendMeTest : public SampleBackendFixture
{
protected:
    void SetUp() override
    {
        // The cookie is written after the base set-up, so nothing done there can replace the
        // session of 1024.
        SampleBackendFixture::SetUp();
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
    }

    // Makes the asynchronous upload blocking: either callback sets done, which ends the wait. Only
    // the success callback fills the result, so an HttpError gives an empty object. The callbacks
    // hold references to the locals here, which therefore have to outlive them.
    QJsonObject upload(const QByteArray &bytes)
    {
        QJsonObject out;
        bool done = false;
        HttpUtil::sharedManager().updateHeadIcon(
            {}, [bytes](MultipartFormData &form) { form.appendPicture(bytes); },
            [&](HttpOperation *, const QJsonObject &body) { out = body; done = true; },
            [&](HttpOperation *, const HttpError &) { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return out;
    }

    // Bypasses the app's client: a new network manager starts with an empty cookie jar, so no
    // session is sent. If no HTTP response arrives, the status attribute is invalid and toInt()
    // gives 0, which matches neither 200 nor 404.
    int getStatus(const QString &path)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(backend.baseUrl() + path)));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        return status;
    }

};

TEST_F(SampleBackendMeTest, UpdatedInfoIsWhatGetMyInfoAnswers)
{
    // The title carries characters with a meaning in URL-encoded forms: unescaped, & would end the
    // field after A and + would be read as a space. Sex is 0 to show that a zero is accepted as a
    // value and not refused as a missing field.
    const QJsonObject saved = call("updateMyInfo", {{QStringLiteral("p.myinfo.id"), QStringLiteral("1024")},
                                                    {QStringLiteral("p.myinfo.realname"), QStringLiteral("张三丰")},
                                                    {QStringLiteral("p.myinfo.mobile"), QStringLiteral("13800000000")},
                                                    {QStringLiteral("p.myinfo.title"), QStringLiteral("A&B=C+D")},
                                                    {QStringLiteral("p.myinfo.sex"), 0}});
    ASSERT_EQ(replyCode(saved), 0) << replyDesc(saved).toStdString();
    const QJsonObject info = call("getMyInfo", {{QStringLiteral("p.q.ts"), QStringLiteral("0")}});
    ASSERT_EQ(replyCode(info), 0);
    const QJsonObject data = info.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("realname")).toString(), QStringLiteral("张三丰"));
    EXPECT_EQ(data.value(QStringLiteral("title")).toString(), QStringLiteral("A&B=C+D"));
    EXPECT_EQ(data.value(QStringLiteral("sex")).toInt(), 0);
    // The form did not send usercard_id, so finding 77 shows that saving leaves other fields of
    // the record in place.
    EXPECT_EQ(data.value(QStringLiteral("usercard_id")).toInt(), 77);
    EXPECT_TRUE(info.contains(QStringLiteral("ts")));
}

TEST_F(SampleBackendMeTest, UpdateRefusesOtherUsersAndMissingFields)
{
    // The first form names 1025 while the session is 1024's, the second lacks realname and mobile,
    // and the third has a sex of 7. Any non-zero code counts as a refusal.
    for (const HttpParams &form : {HttpParams{{QStringLiteral("p.myinfo.id"), QStringLiteral("1025")},
                                              {QStringLiteral("p.myinfo.realname"), QStringLiteral("x")},
                                              {QStringLiteral("p.myinfo.mobile"), QStringLiteral("1")},
                                              {QStringLiteral("p.myinfo.sex"), 1}},
                                   HttpParams{{QStringLiteral("p.myinfo.id"), QStringLiteral("1024")},
                                              {QStringLiteral("p.myinfo.sex"), 1}},
                                   HttpParams{{QStringLiteral("p.myinfo.id"), QStringLiteral("1024")},
                                              {QStringLiteral("p.myinfo.realname"), QStringLiteral("x")},
                                              {QStringLiteral("p.myinfo.mobile"), QStringLiteral("1")},
                                              {QStringLiteral("p.myinfo.sex"), 7}}})
        EXPECT_NE(replyCode(call("updateMyInfo", form)), 0);
}

TEST_F(SampleBackendMeTest, AvatarUploadTakesPicturesOnlyAndServesThem)
{
    EXPECT_NE(replyCode(upload("not a picture")), 0);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    // The buffer writes straight into png, so the array is complete once save() returns and must
    // outlive the buffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QJsonObject reply = upload(png);
    ASSERT_EQ(replyCode(reply), 0);
    // Here data is a bare string, a path relative to the base URL, which getStatus() can fetch as
    // it stands.
    const QString path = reply.value(QStringLiteral("data")).toString();
    EXPECT_TRUE(path.startsWith(QStringLiteral("upload/avatar/1024_")));
    EXPECT_EQ(getStatus(path), 200);
    EXPECT_EQ(getStatus(QStringLiteral("upload/avatar/1024.png")), 200) << "fixture avatars are drawn";
    EXPECT_EQ(getStatus(QStringLiteral("upload/avatar/../../etc/passwd")), 404);
}

TEST_F(SampleBackendMeTest, StaffChecksPassOnceAndNeedALogin)
{
    EXPECT_EQ(replyCode(call("verifyExhTicket", {{QStringLiteral("p.id"), QStringLiteral("9")}})), 0);
    // The same ticket must pass first, since the second check is refused only because of it. In
    // the next check 404 is a ticket id, not an HTTP status.
    EXPECT_EQ(replyDesc(call("verifyExhTicket", {{QStringLiteral("p.id"), QStringLiteral("9")}})), QStringLiteral("该门票已验过"));
    EXPECT_EQ(replyDesc(call("verifyExhTicket", {{QStringLiteral("p.id"), QStringLiteral("404")}})), QStringLiteral("无效的门票"));
    const HttpParams checkin{{QStringLiteral("p.id"), QStringLiteral("1025")}, {QStringLiteral("p.id1"), QStringLiteral("12")}};
    EXPECT_EQ(replyCode(call("verifyCheckin", checkin)), 0);
    EXPECT_EQ(replyDesc(call("verifyCheckin", checkin)), QStringLiteral("已签到"));
    backend.expireAllSessions();
    // The check-in is already recorded, yet the answer is the expired login, so the session is
    // examined before the duplicate. This comes last because it ends the session the checks above
    // rely on.
    EXPECT_EQ(replyCode(call("verifyCheckin", checkin)), kReplyCodeLoginExpired);
}
