/*
 * Checks the small helpers behind the card screens directly, with no window, back end or tables:
 * group texts, phone and web links, the room keypad and the list of room members. The text helpers
 * run through tables of inputs and expected results, where an empty link means that nothing is
 * opened. The keypad and the member list keep state, so their tests are one sequence of calls in
 * which each step builds on those before.
 */
#include <gtest/gtest.h>

#include "cards/CardRoomKeypad.h"
#include "cards/CardRoomMembers.h"
#include "cards/GroupIds.h"
#include "cards/PhoneLink.h"
#include "cards/WebLink.h"

// One stored group text with what it must be read as. The ids are in text order, and without the
// marks' meaning applied: 1 and 2 appear among them like other groups.
struct GroupIdsCase
{
    const char *text;
    QList<int> ids;
    bool ungrouped;
    bool frequent;
};

TEST(GroupIdsTest, OnlyWholeTokensCount)
{
    // Ungrouped means that no id besides 1 and 2 is found, so "[4]" is grouped though it may have
    // no row on a screen, and a text without valid tokens counts as ungrouped. Frequent depends on
    // "[2]" alone: "[3][13][2]" is grouped and frequent at once.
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
        {"[06][2]", {2}, true, true},       // not as written: removing group 6 could not take it out
        {"[٣][5]", {5}, false, false},      // other scripts' digits are no group number
        {"[1[1]]", {1}, true, false},       // taking "[1]" out leaves a new "[1]"
        {"[[5]]", {5}, false, false},
        {"[0][7", {0}, false, false},       // the text ends inside a token
        {"[123456789][1234567890]", {123456789}, false, false}, // ten digits are no group number
    };
    for (const GroupIdsCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Names the failing text in each message, since the same checks run for all rows.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GroupIds::ids(text), c.ids);
        EXPECT_EQ(GroupIds::isUngrouped(text), c.ungrouped);
        EXPECT_EQ(GroupIds::isFrequent(text), c.frequent);
        // Every group the text counts can be taken out of it.
        for (int id : c.ids)
            EXPECT_FALSE(GroupIds::contains(GroupIds::removed(text, id), id)) << id;
    }
    // "[13]" holds 13 but neither 1 nor 3, so a plain search for digits will not do.
    EXPECT_TRUE(GroupIds::contains(QStringLiteral("[13]"), 13));
    EXPECT_FALSE(GroupIds::contains(QStringLiteral("[13]"), 1));
    EXPECT_FALSE(GroupIds::contains(QStringLiteral("[13]"), 3));
}

// Spaces and hyphens are dropped, and one "+" may stand in front. Anything else in the value
// refuses the whole of it instead of being cut out: "13900000002?body=x" does not become a call to
// 13900000002.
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
        // An empty QUrl prints as an empty string, so the rows with "" check that there is no
        // link.
        EXPECT_EQ(PhoneLink::callUrl(QString::fromUtf8(c.value)).toString(), QString::fromLatin1(c.call));
    }
    // Messages clean the number in the same way, under the sms scheme.
    EXPECT_EQ(PhoneLink::messageUrl(QStringLiteral("139-0000")).toString(), QStringLiteral("sms:1390000"));
}

TEST(CardRoomKeypadTest, TypesErasesAndShowsKeys)
{
    EXPECT_EQ(CardRoomKeypad::spaced(QStringLiteral("0427")), QStringLiteral("0 4 2 7"));

    // type() returns true only for the key press that completes four digits, which is the moment
    // to join a room. Places not yet typed show as stars.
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
    // The key is already full, so this returns false. Returning true again would start a second
    // join with the same digits.
    EXPECT_FALSE(keypad.type(QStringLiteral("9"))); // a fifth digit does nothing
    EXPECT_EQ(keypad.key(), QStringLiteral("2468"));
    keypad.erase();
    EXPECT_EQ(keypad.text(), QStringLiteral("2 4 6 *"));
    // Completing the key again after an erase counts as complete once more.
    EXPECT_TRUE(keypad.type(QStringLiteral("0")));
    EXPECT_EQ(keypad.key(), QStringLiteral("2460"));
}

TEST(CardRoomMembersTest, OnePollAtATimeAndNoMemberTwice)
{
    auto member = [](int id) { return UserMini4List{id, QStringLiteral("m%1").arg(id), QString()}; };
    CardRoomMembers members;
    // The cycle is canPoll(), pollSent(), then pollAnswered() or pollFailed(). Between sending and
    // either ending no further poll may go out.
    EXPECT_TRUE(members.canPoll());
    members.pollSent();
    EXPECT_FALSE(members.canPoll());
    EXPECT_TRUE(members.pollAnswered({member(1), member(2), member(3)}));
    EXPECT_TRUE(members.canPoll());
    members.pollSent();
    // A late answer repeating members already held adds only the new one.
    EXPECT_TRUE(members.pollAnswered({member(3), member(4), member(4)}));
    // The answer held 3, 4 and 4 on top of 1, 2 and 3. Only one 4 is new, so repeats within an
    // answer are dropped as well.
    EXPECT_EQ(members.count(), 4);
    members.pollSent();
    // False says that the answer brought nobody new, so there is nothing to redraw.
    EXPECT_FALSE(members.pollAnswered({member(1)}));
    members.pollSent();
    // A failure must free the next poll too, or one lost reply would end polling for good. The
    // members already held stay.
    members.pollFailed();
    EXPECT_TRUE(members.canPoll());
    EXPECT_EQ(members.count(), 4);
}

TEST(GroupIdsTest, TextsTheScreensSend)
{
    // The groups with a row on the assignment screen. Tokens outside this list, such as "[4]",
    // cannot be unticked there and so must survive.
    const QList<int> listed{3, 11, 13};
    const struct
    {
        const char *name;
        QString got;
        const char *expected;
    } cases[] = {
        // The frequent-contact toggle.
        {"toggle on", GroupIds::toggledFrequent(QStringLiteral("[3][5]")), "[3][5][2]"},
        {"toggle off", GroupIds::toggledFrequent(QStringLiteral("[1][2]")), "[1]"},
        {"toggle none", GroupIds::toggledFrequent(QString()), "[2]"},
        {"toggle only mark", GroupIds::toggledFrequent(QStringLiteral("[2]")), ""},
        {"toggle [12] is no mark", GroupIds::toggledFrequent(QStringLiteral("[12]")), "[12][2]"},
        // The assignment: ticked in row order, unlisted kept, [1] for none, [2] kept.
        {"nothing ticked, frequent", GroupIds::assigned({}, listed, QStringLiteral("[1][2]")), "[1][2]"},
        {"company group kept", GroupIds::assigned({}, listed, QStringLiteral("[13][4][2]")), "[4][2]"},
        {"row order", GroupIds::assigned({3, 13}, listed, QStringLiteral("[13]")), "[3][13]"},
        {"ticked then kept", GroupIds::assigned({11}, listed, QStringLiteral("[4][3]")), "[11][4]"},
        {"nothing at all", GroupIds::assigned({}, listed, QStringLiteral("[3]")), "[1]"},
        // A new group goes before the frequent mark, once.
        {"append", GroupIds::appended(QStringLiteral("[3][2]"), 20), "[3][20][2]"},
        {"append held", GroupIds::appended(QStringLiteral("[3]"), 3), "[3]"},
        {"remove", GroupIds::removed(QStringLiteral("[13][3][2]"), 3), "[13][2]"},
    };
    // The results were computed while the table was built, so the loop only compares. The name
    // tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.expected)) << c.name;
}

TEST(WebLinkTest, OnlyHttpAddressesWithAHostOpen)
{
    const struct
    {
        const char *value;
        const char *url; // "" for nothing
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"www.example.com/expo?a=1", "http://www.example.com/expo?a=1"},
        {"https://secure.example.com", "https://secure.example.com"},
        {"HTTP://Example.com", "http://example.com"},
        {"", ""},
        {"www.exa mple.com", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"ftp://example.com", ""},
        {"http://", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebLink::url(QString::fromLatin1(c.value)).toString(), QString::fromLatin1(c.url)) << c.value;
}
