// The sample back end's card-exchange requests, through the app's client.
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"
#include "samplebackend/actions/ContactsSampleState.h"
#include "tests/samplebackend/SampleBackendFixture.h"

class SampleBackendContactsTest : public SampleBackendFixture
{
protected:
    void SetUp() override
    {
        SampleBackendFixture::SetUp();
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
    }
    QJsonObject request(const QString &id, int option, const QString &message)
    {
        return call("addContacts", {{QStringLiteral("p.id"), id},
                                    {QStringLiteral("p.option"), option},
                                    {QStringLiteral("p.str1"), message}});
    }
};

TEST_F(SampleBackendContactsTest, RequestReturnsTheContactAndLeavesOnePendingApplication)
{
    const QJsonObject first = request(QStringLiteral("2003"), 1, QStringLiteral("第一次"));
    ASSERT_EQ(replyCode(first), 0);
    const QJsonObject contact = first[QStringLiteral("data")].toObject();
    EXPECT_EQ(contact[QStringLiteral("user_id")].toInt(), 2003);
    EXPECT_EQ(contact[QStringLiteral("usercard")][QStringLiteral("name")].toString(), QStringLiteral("钱多多"));

    // Asking again keeps the relation and refreshes the waiting application.
    const QJsonObject again = request(QStringLiteral("2003"), 1, QStringLiteral("第二次"));
    EXPECT_EQ(again[QStringLiteral("data")][QStringLiteral("id")], contact[QStringLiteral("id")]);
    const QJsonArray pending = sampleContactsPending(backend, 2003);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0][QStringLiteral("id")], contact[QStringLiteral("id")]);
    EXPECT_EQ(pending[0][QStringLiteral("user_id")].toInt(), 1024);
    EXPECT_EQ(pending[0][QStringLiteral("name")].toString(), QStringLiteral("张三"));
    EXPECT_EQ(pending[0][QStringLiteral("memo")].toString(), QStringLiteral("第二次"));
    EXPECT_TRUE(sampleContactsPending(backend, 1024).isEmpty());
}

TEST_F(SampleBackendContactsTest, RefusedRequestsLeaveNothingPending)
{
    struct Case
    {
        const char *id;
        int option;
        int code;
    };
    const Case cases[] = {{"1024", 1, 108001}, {"4242", 1, 104001}, {"abc", 1, 104001}, {"2003", 2, 108001}};
    for (const Case &c : cases) {
        const QJsonObject reply = request(QString::fromLatin1(c.id), c.option, QStringLiteral("hi"));
        EXPECT_EQ(replyCode(reply), c.code) << c.id << " option " << c.option;
    }
    EXPECT_TRUE(sampleContactsPending(backend, 2003).isEmpty());
    EXPECT_TRUE(sampleContactsPending(backend, 1024).isEmpty());
}
