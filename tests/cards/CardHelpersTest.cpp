#include <gtest/gtest.h>

#include "cards/CardRoomKeypad.h"
#include "cards/CardRoomMembers.h"
#include "cards/GroupIds.h"
#include "cards/PhoneLink.h"

struct GroupIdsCase
{
    const char *text;
    QList<int> ids;
    bool ungrouped;
    bool frequent;
};

TEST(GroupIdsTest, OnlyWholeTokensCount)
{
    const GroupIdsCase cases[] = {
        {"", {}, true, false},
        {"[1]", {1}, true, false},
        {"[2]", {2}, true, true},
        {"[1][2]", {1, 2}, true, true},
        {"[3]", {3}, false, false},
        {"[13]", {13}, false, false},
        {"[3][13][2]", {3, 13, 2}, false, true},
        {"[4]", {4}, false, false},
        {"[12]", {12}, false, false}, // neither 1 nor 2
        {"1,3", {}, true, false},     // no tokens at all
        {"[x][5]", {5}, false, false},
    };
    for (const GroupIdsCase &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GroupIds::ids(text), c.ids);
        EXPECT_EQ(GroupIds::isUngrouped(text), c.ungrouped);
        EXPECT_EQ(GroupIds::isFrequent(text), c.frequent);
    }
    EXPECT_TRUE(GroupIds::contains(QStringLiteral("[13]"), 13));
    EXPECT_FALSE(GroupIds::contains(QStringLiteral("[13]"), 1));
    EXPECT_FALSE(GroupIds::contains(QStringLiteral("[13]"), 3));
}

TEST(PhoneLinkTest, OnlyNumbersOpenAnything)
{
    const struct
    {
        const char *value;
        const char *call; // "" opens nothing
    } cases[] = {
        {"13900000002", "tel:13900000002"},
        {"0571-80000000", "tel:057180000000"},
        {" +86 139 0000 0002 ", "tel:+8613900000002"},
        {"", ""},
        {"-- --", ""},
        {"139+0000", ""},                    // "+" only in front
        {"13900000002?body=x", ""},
        {"javascript:alert(1)", ""},
        {"１３９", ""},                       // full-width digits are no number here
        {"tel://123", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PhoneLink::callUrl(QString::fromUtf8(c.value)).toString(), QString::fromLatin1(c.call));
    }
    EXPECT_EQ(PhoneLink::messageUrl(QStringLiteral("139-0000")).toString(), QStringLiteral("sms:1390000"));
}

TEST(CardRoomKeypadTest, TypesErasesAndShowsKeys)
{
    EXPECT_EQ(CardRoomKeypad::spaced(QStringLiteral("0427")), QStringLiteral("0 4 2 7"));

    CardRoomKeypad keypad;
    keypad.erase(); // nothing typed: nothing happens
    EXPECT_EQ(keypad.text(), QStringLiteral("* * * *"));
    EXPECT_FALSE(keypad.type(QStringLiteral("1")));
    keypad.erase();
    EXPECT_EQ(keypad.text(), QStringLiteral("* * * *"));
    EXPECT_FALSE(keypad.type(QStringLiteral("2")));
    EXPECT_FALSE(keypad.type(QStringLiteral("4")));
    EXPECT_FALSE(keypad.type(QStringLiteral("6")));
    EXPECT_TRUE(keypad.type(QStringLiteral("8"))); // the fourth digit
    EXPECT_EQ(keypad.text(), QStringLiteral("2 4 6 8"));
    EXPECT_EQ(keypad.key(), QStringLiteral("2468"));
    EXPECT_FALSE(keypad.type(QStringLiteral("9"))); // a fifth digit does nothing
    EXPECT_EQ(keypad.key(), QStringLiteral("2468"));
    keypad.erase();
    EXPECT_EQ(keypad.text(), QStringLiteral("2 4 6 *"));
    EXPECT_TRUE(keypad.type(QStringLiteral("0")));
    EXPECT_EQ(keypad.key(), QStringLiteral("2460"));
}

TEST(CardRoomMembersTest, OnePollAtATimeAndNoMemberTwice)
{
    auto member = [](int id) { return UserMini4List{id, QStringLiteral("m%1").arg(id), QString()}; };
    CardRoomMembers members;
    EXPECT_TRUE(members.canPoll());
    members.pollSent();
    EXPECT_FALSE(members.canPoll());
    EXPECT_TRUE(members.pollAnswered({member(1), member(2), member(3)}));
    EXPECT_TRUE(members.canPoll());
    members.pollSent();
    // A late answer repeating members already held adds only the new one.
    EXPECT_TRUE(members.pollAnswered({member(3), member(4), member(4)}));
    EXPECT_EQ(members.count(), 4);
    members.pollSent();
    EXPECT_FALSE(members.pollAnswered({member(1)}));
    members.pollSent();
    members.pollFailed();
    EXPECT_TRUE(members.canPoll());
    EXPECT_EQ(members.count(), 4);
}
