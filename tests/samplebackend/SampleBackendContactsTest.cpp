// The sample back end's card-exchange requests, through the app's client.
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"
#include "samplebackend/actions/ContactsSampleState.h"
#include "tests/samplebackend/SampleBackendFixture.h"

// Runs its tests as user 1024, 张三, who is logged in before the test body starts.
class SampleBackendContactsTest : public SampleBackendFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it starts the back end and installs an empty store. Run after the
        // next line, it would throw the cookie away.
        SampleBackendFixture::SetUp();
        // Opens the session directly in the back end, so no login request is needed.
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
    }
    // Sends one card request from the logged-in user and returns the reply's body, which is empty
    // after a transport failure.
    QJsonObject request(const QString &id, int option, const QString &message)
    {
        return call("addContacts", {{QStringLiteral("p.id"), id},
                                    {QStringLiteral("p.option"), option},
                                    {QStringLiteral("p.str1"), message}});
    }
};

TEST_F(SampleBackendContactsTest, ARequestWaitsForTheOtherSideAndAnswersWithoutARecord)
{
    // 陈三 never asked and holds no card of 张三: the request waits for him and no relation exists yet, so the app
    // tells the user that the application was sent.
    const QJsonObject first = request(QStringLiteral("2010"), 1, QStringLiteral("第一次"));
    ASSERT_EQ(replyCode(first), 0);
    // The missing data member is the sign that the request is waiting; an accepted one brings a
    // contact record there, as the next test shows.
    EXPECT_FALSE(first.contains(QStringLiteral("data")));
    // Stops the test here if the list is empty, since the next line reads its first entry.
    ASSERT_EQ(sampleContactsPending(backend, 2010).size(), 1);
    const QJsonValue applicationId = sampleContactsPending(backend, 2010)[0][QStringLiteral("id")];

    // Asking again refreshes the waiting application under the same id.
    const QJsonObject again = request(QStringLiteral("2010"), 1, QStringLiteral("第二次"));
    EXPECT_FALSE(again.contains(QStringLiteral("data")));
    const QJsonArray pending = sampleContactsPending(backend, 2010);
    // Still one entry: the second request replaced the memo of the first and was not added beside
    // it.
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0][QStringLiteral("id")], applicationId);
    EXPECT_EQ(pending[0][QStringLiteral("user_id")].toInt(), 1024);
    EXPECT_EQ(pending[0][QStringLiteral("name")].toString(), QStringLiteral("张三"));
    EXPECT_EQ(pending[0][QStringLiteral("memo")].toString(), QStringLiteral("第二次"));
    // The application is kept for the person asked, not for the asker. This list also leaves out
    // the one from 2008 that getContactsEx reports for 1024 from the start.
    EXPECT_TRUE(sampleContactsPending(backend, 1024).isEmpty());
    const QJsonObject detail = call("getUserInfo", {{QStringLiteral("p.id"), QStringLiteral("2010")}, {QStringLiteral("p.opt"), 1}});
    EXPECT_FALSE(detail[QStringLiteral("data")].toObject().contains(QStringLiteral("contacts"))) << "no card filed yet";
}

TEST_F(SampleBackendContactsTest, AskingSomeoneWhoAppliedFirstAcceptsTheApplication)
{
    // 郑一 (2008) waits in 张三's pending applications from the start.
    auto pendingIds = [&] {
        // Asks the back end anew at each call, so the same helper serves before and after the
        // request.
        QList<int> ids;
        const QJsonObject ex = call("getContactsEx", {{QStringLiteral("p.ts"), QStringLiteral("0")}})[QStringLiteral("data")].toObject();
        for (const QJsonValue &v : ex[QStringLiteral("plist")].toArray())
            ids << v[QStringLiteral("user_id")].toInt();
        return ids;
    };
    // Without this the later check that 2008 is gone would prove nothing.
    ASSERT_TRUE(pendingIds().contains(2008));

    // The same option as an ordinary request; the application already waiting is what turns it
    // into an acceptance.
    const QJsonObject reply = request(QStringLiteral("2008"), 1, QString());
    ASSERT_EQ(replyCode(reply), 0);
    const QJsonObject contact = reply[QStringLiteral("data")].toObject();
    EXPECT_EQ(contact[QStringLiteral("user_id")].toInt(), 2008);
    EXPECT_EQ(contact[QStringLiteral("usercard")][QStringLiteral("name")].toString(), QStringLiteral("郑一"));
    // The groups come as a text that holds a list, so the comparison is with the text "[]" and not
    // with an empty array.
    EXPECT_NE(contact[QStringLiteral("group_ids")].toString(), QStringLiteral("[]"));
    EXPECT_FALSE(pendingIds().contains(2008)) << "the application is taken up";
    EXPECT_TRUE(sampleContactsPending(backend, 2008).isEmpty()) << "no new application the other way";

    // Both hold each other's card now.
    auto relation = [&](qint64 owner, qint64 other) {
        // The relation is copied out under the back end's lock and checked after the lock is
        // released.
        QJsonObject held;
        backend.withLock([&] { held = sampleContactRelation(backend, owner, other); });
        return held;
    };
    // The reply has to carry the very record that was filed for the asker, not a second one.
    EXPECT_EQ(relation(1024, 2008)[QStringLiteral("id")], contact[QStringLiteral("id")]);
    EXPECT_EQ(relation(2008, 1024)[QStringLiteral("user_id")].toInt(), 1024);
}

TEST_F(SampleBackendContactsTest, RefusedRequestsLeaveNothingPending)
{
    struct Case
    {
        const char *id;
        int option;
        int code;
    };
    // The asker himself (1024) is refused with 108001. An unknown id and one that is no number
    // both give 104001. For 2003 the options 2 and 3 are refused with 108001.
    const Case cases[] = {{"1024", 1, 108001}, {"4242", 1, 104001}, {"abc", 1, 104001}, {"2003", 2, 108001}, {"2003", 3, 108001}};
    for (const Case &c : cases) {
        const QJsonObject reply = request(QString::fromLatin1(c.id), c.option, QStringLiteral("hi"));
        EXPECT_EQ(replyCode(reply), c.code) << c.id << " option " << c.option;
    }
    // 2003 is a person who exists, so a refused option could have left an application behind here.
    EXPECT_TRUE(sampleContactsPending(backend, 2003).isEmpty());
    EXPECT_TRUE(sampleContactsPending(backend, 1024).isEmpty());
}
