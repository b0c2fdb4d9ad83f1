/*
 * Checks the sample back end's answers to the card group and card exchange actions by calling them
 * directly, without a screen. A test changes groups or contacts through one action and then reads
 * the effect through the incremental download, asking for what changed since a moment noted just
 * before the change. Result code 0 means that a call was taken, any other code that it was
 * refused. Order matters inside a test, because later calls build on groups added or deleted by
 * earlier ones.
 */
#include "CardsTestSupport.h"

#include <QJsonArray>

namespace {

// The sample back end's group actions, called as a client would, user 1024 logged in.
class SampleBackendCardGroupsTest : public CardsTest
{
protected:
    // A reply without a code reads as 0 too, since that is the default of toInt.
    int codeOf(const char *action, const HttpParams &params) { return call(action, params).value(QStringLiteral("code")).toInt(); }
    // What the incremental download sends after `since`: contacts by id and groups by id.
    QJsonObject changesSince(qint64 since)
    {
        return call("getContactsEx", {{QStringLiteral("p.ts"), since}}).value(QStringLiteral("data")).toObject();
    }
    // A contact missing from the download gives "(absent)", which keeps it apart from a contact
    // that was sent with no groups left.
    static QString groupsOf(const QJsonObject &data, int contactId)
    {
        for (const QJsonValue &v : data.value(QStringLiteral("dlist")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toInt() == contactId)
                return v.toObject().value(QStringLiteral("group_ids")).toString();
        return QStringLiteral("(absent)");
    }
};

// The text is a run of group ids in brackets. Empty text is valid and takes the contact out of its
// groups.
TEST_F(SampleBackendCardGroupsTest, MoveContactsTakesOnlyKnownTokensOfOwnContacts)
{
    const struct
    {
        const char *id;
        const char *text;
        bool taken;
    } cases[] = {
        {"3001", "[3][13][2]", true}, {"3001", "[1]", true}, {"3001", "[4][2]", true}, {"3001", "", true},
        {"3001", "[5]", false},       // no group of the user
        {"3001", "3,13", false},      // no tokens
        {"3001", "[3]x", false},      // anything besides tokens
        {"9999", "[3]", false},       // no contact of the user
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeOf("moveContacts", {{QStringLiteral("p.id"), QString::fromLatin1(c.id)},
                                           {QStringLiteral("p.str1"), QString::fromLatin1(c.text)}}) == 0,
                  c.taken)
            << c.id << " " << c.text;

    // One millisecond back, so that a change made within the same millisecond still counts as
    // later than this moment.
    const qint64 before = backend.nowMs() - 1;
    ASSERT_EQ(codeOf("moveContacts", {{QStringLiteral("p.id"), QStringLiteral("3002")}, {QStringLiteral("p.str1"), QStringLiteral("[11]")}}), 0);
    EXPECT_EQ(groupsOf(changesSince(before), 3002), QStringLiteral("[11]")) << "recorded for the download";
}

TEST_F(SampleBackendCardGroupsTest, GroupsAreAddedRenamedAndDeleted)
{
    EXPECT_NE(codeOf("addContactsGroup", {{QStringLiteral("p.str1"), QStringLiteral("  ")}}), 0);
    const QJsonObject added = call("addContactsGroup", {{QStringLiteral("p.str1"), QStringLiteral("展会")}});
    ASSERT_EQ(added.value(QStringLiteral("code")).toInt(), 0);
    const int id = added.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInt();
    // The move below writes this id as the token [20], so a new group can be used at once.
    EXPECT_EQ(id, 20);
    EXPECT_EQ(codeOf("moveContacts", {{QStringLiteral("p.id"), QStringLiteral("3001")}, {QStringLiteral("p.str1"), QStringLiteral("[20]")}}), 0);
    EXPECT_EQ(codeOf("updateContactsGroup", {{QStringLiteral("p.id"), QString::number(id)}, {QStringLiteral("p.str1"), QStringLiteral("展会客户")}}), 0);
    EXPECT_NE(codeOf("updateContactsGroup", {{QStringLiteral("p.id"), QStringLiteral("99")}, {QStringLiteral("p.str1"), QStringLiteral("x")}}), 0);

    const qint64 before = backend.nowMs() - 1;
    // Deleting a group also takes its token out of the contacts that hold it, and those contacts
    // then appear in the download.
    ASSERT_EQ(codeOf("delContactsGroup", {{QStringLiteral("p.id"), QStringLiteral("3")}}), 0);
    EXPECT_NE(codeOf("delContactsGroup", {{QStringLiteral("p.id"), QStringLiteral("3")}}), 0) << "gone already";
    const QJsonObject changes = changesSince(before);
    EXPECT_EQ(groupsOf(changes, 3005), QStringLiteral("[13][2]"));
    EXPECT_EQ(groupsOf(changes, 3003), QString());
    EXPECT_EQ(groupsOf(changes, 3004), QStringLiteral("(absent)")) << "[13] is untouched";
    // The download reports a deleted group as an entry with del set to 1; if it were just left
    // out, a client could not tell it from an unchanged one.
    bool deletedGroup = false;
    for (const QJsonValue &g : changes.value(QStringLiteral("group")).toArray())
        deletedGroup |= g.toObject().value(QStringLiteral("id")).toInt() == 3 && g.toObject().value(QStringLiteral("del")).toInt() == 1;
    EXPECT_TRUE(deletedGroup);
    // The token [3] was valid until the group was deleted.
    EXPECT_NE(codeOf("moveContacts", {{QStringLiteral("p.id"), QStringLiteral("3001")}, {QStringLiteral("p.str1"), QStringLiteral("[3]")}}), 0);
}

TEST_F(SampleBackendCardGroupsTest, UserCardsAndTheirExchange)
{
    const QJsonObject card = call("getUserCard", {{QStringLiteral("p.id"), QStringLiteral("1025")}});
    // The card has an id of its own: user 1025 owns card 78.
    EXPECT_EQ(card.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInt(), 78);
    EXPECT_NE(codeOf("getUserCard", {{QStringLiteral("p.id"), QStringLiteral("4242")}}), 0);

    // By the card's id, or by a user id as the scanner sends it.
    const QJsonObject byCard = call("receiveContacts", {{QStringLiteral("p.id"), QStringLiteral("78")}});
    // Card 78 leads to user 1025, while 2010 below is a user id and leads to that same user.
    ASSERT_EQ(byCard.value(QStringLiteral("code")).toInt(), 0);
    EXPECT_EQ(byCard.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_id")).toInt(), 1025);
    const QJsonObject byUser = call("receiveContacts", {{QStringLiteral("p.id"), QStringLiteral("2010")}});
    EXPECT_EQ(byUser.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_id")).toInt(), 2010);
    EXPECT_NE(codeOf("receiveContacts", {{QStringLiteral("p.id"), QStringLiteral("77")}}), 0) << "one's own card";
    EXPECT_NE(codeOf("receiveContacts", {{QStringLiteral("p.id"), QStringLiteral("5")}}), 0);
}

} // namespace
