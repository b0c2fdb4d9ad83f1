/*
 * Plays the card requests of a client against the sample back end and checks the replies and what
 * each user then finds in the contact list. Requests act for whoever is logged in, so the tests
 * switch users with logInAs to look at both ends of one action. Most results are read back through
 * holderUsers, which asks for the list from time 0. State builds up within a test, so the order of
 * calls matters: a room is opened before it is joined, and the clock is moved on before a
 * deletion.
 */
#include "CardsTestSupport.h"

#include <QJsonArray>

#include "core/net/HttpUtil.h"

namespace {

// The sample back end's card actions, called as a client would.
class SampleBackendCardsTest : public CardsTest
{
protected:
    // The user ids in the live holder of the logged-in user.
    QList<int> holderUsers()
    {
        QList<int> out;
        const QJsonObject reply = call("getContactsEx", {{QStringLiteral("p.ts"), 0}});
        // An entry without a numeric "user_id" comes out as 0, and the paper card test counts on
        // those zeros.
        for (const QJsonValue &v : reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("dlist")).toArray())
            out << v.toObject().value(QStringLiteral("user_id")).toInt();
        return out;
    }
};

TEST_F(SampleBackendCardsTest, JoiningARoomFilesCardsBothWays)
{
    EXPECT_EQ(call("joinCardRoom", {{QStringLiteral("p.q.k"), QStringLiteral("0000")}}).value(QStringLiteral("code")).toInt(), 109001);

    const QJsonObject opened = call("openCardRoom", {{QStringLiteral("p.str1"), QStringLiteral("展位")}});
    const QString key = opened.value(QStringLiteral("data")).toObject().value(QStringLiteral("key")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}$")).match(key).hasMatch()) << key.toStdString();
    EXPECT_NE(key, QStringLiteral("2468"));

    // The switch comes after the key is read, so the room belongs to 1024 and 1025 joins it as a
    // second person.
    logInAs(1025);
    EXPECT_EQ(call("joinCardRoom", {{QStringLiteral("p.q.k"), key}}).value(QStringLiteral("code")).toInt(), 0);
    EXPECT_EQ(holderUsers(), QList<int>{1024});
    const QJsonArray after1 = call("getListCardRoomer", {{QStringLiteral("p.q.k"), key}, {QStringLiteral("p.q.size"), QStringLiteral("1")}})
                                  .value(QStringLiteral("data")).toArray();
    ASSERT_EQ(after1.size(), 1);
    EXPECT_EQ(after1[0].toObject().value(QStringLiteral("name")), QStringLiteral("李四"));

    logInAs(1024);
    const QList<int> mine = holderUsers();
    EXPECT_TRUE(mine.contains(1025));
    for (const QJsonValue &v : call("getContactsEx", {{QStringLiteral("p.ts"), 0}}).value(QStringLiteral("data")).toObject()
                                   .value(QStringLiteral("dlist")).toArray())
        if (v.toObject().value(QStringLiteral("user_id")).toInt() == 1025) {
            // The groups arrive as one string holding "[1]", not as a JSON array. The loop checks
            // nothing if 1025 is missing, which is why the list is tested for that id first.
            EXPECT_EQ(v.toObject().value(QStringLiteral("group_ids")), QStringLiteral("[1]"));
        }
}

TEST_F(SampleBackendCardsTest, DeletingOnlyOwnRelationsAndSeeingItIncrementally)
{
    backend.setClock([] { return qint64(100); });
    EXPECT_EQ(call("getContactsEx", {{QStringLiteral("p.ts"), 0}}).value(QStringLiteral("ts")).toInteger(), 100);
    logInAs(1025);
    EXPECT_NE(call("delContacts", {{QStringLiteral("p.id"), QStringLiteral("3001")}}).value(QStringLiteral("code")).toInt(), 0);
    logInAs(1024);
    // Moving the clock from 100 to 200 lets the query from 100 below pick out the deletion alone.
    backend.setClock([] { return qint64(200); });
    EXPECT_EQ(call("delContacts", {{QStringLiteral("p.id"), QStringLiteral("3001")}}).value(QStringLiteral("code")).toInt(), 0);
    const QJsonArray changed = call("getContactsEx", {{QStringLiteral("p.ts"), QStringLiteral("100")}})
                                   .value(QStringLiteral("data")).toObject().value(QStringLiteral("dlist")).toArray();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].toObject().value(QStringLiteral("id")).toInt(), 3001);
    EXPECT_EQ(changed[0].toObject().value(QStringLiteral("del")).toInt(), 1);
    // Asked from 0, the list leaves the deleted relation out, while the query from 100 still
    // reports it with "del" 1.
    EXPECT_FALSE(holderUsers().contains(2001));
}

TEST_F(SampleBackendCardsTest, AllInOneFindsUsersByMobileOrFilesAPaperCard)
{
    const auto allInOne = [&](const QString &profile, int sendMine, int stranger) {
        return call("allInOne", {{QStringLiteral("p.id"), QStringLiteral("9")}, {QStringLiteral("p.str1"), profile},
                                 {QStringLiteral("p.int1"), QString::number(sendMine)},
                                 {QStringLiteral("p.int2"), QString::number(stranger)}});
    };
    // The profile must be a JSON object; an array is refused.
    EXPECT_NE(allInOne(QStringLiteral("[1]"), 1, 0).value(QStringLiteral("code")).toInt(), 0);
    const QString stranger = QStringLiteral(R"({"name": "王某", "tel_cell": ["13700009999"]})");
    // With "p.int2" 0 an unknown number gives 104001, and the same profile with 1 is filed under
    // user id 0.
    EXPECT_EQ(allInOne(stranger, 1, 0).value(QStringLiteral("code")).toInt(), 104001);
    const QJsonObject filed = allInOne(stranger, 1, 1);
    EXPECT_EQ(filed.value(QStringLiteral("code")).toInt(), 0);
    EXPECT_EQ(filed.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_id")).toInt(), 0);
    EXPECT_EQ(holderUsers().count(0), 3); // two paper cards of the fixture and this one

    // The dashes in the number must not keep it from finding user 1025.
    const QJsonObject found = allInOne(QStringLiteral(R"({"name": "李四", "tel_cell": ["139-0000-0000"]})"), 1, 0);
    EXPECT_EQ(found.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_id")).toInt(), 1025);
    logInAs(1025);
    EXPECT_EQ(holderUsers(), QList<int>{1024}); // "p.int1" 1 sent the own card too
}

} // namespace
