// What the conversation list shows for its rows: order, names, avatars, digests, badges
// and search results.
#include "baas/UserProfileManager.h"
#include "chat/ChatListRows.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotManager.h"
#include "core/util/AppConfig.h"
#include "core/util/Clock.h"
#include "platform/widgets/StringTable.h"

#include "ChatTestSupport.h"

namespace {
// A time of 0, the default, leaves latestMessage unset, which is how a test gets a conversation
// without messages. With a positive time the message goes to 1024 and comes from the chatter, so
// it counts as a received one. For a group or room the sender is therefore the group or room id.
ImConversation conversation(const QString &chatter, qint64 time = 0, ImConversationType type = ImConversationType::Chat,
                            const ImMessageBody &body = ImMessageBody::textBody(QStringLiteral("hi")))
{
    ImConversation c;
    c.chatter = chatter;
    c.type = type;
    if (time > 0) {
        ImMessage message = ImMessage::make(QStringLiteral("1024"), type, body);
        message.from = chatter;
        message.timestamp = time;
        c.latestMessage = message;
    }
    return c;
}

// Only id, name and avatar are filled. Leaving out the avatar gives a person with an empty path.
UserMini4List user(int id, const QString &name, const QString &avatar = {})
{
    UserMini4List row;
    row.lId = id;
    row.name = name;
    row.avatar = avatar;
    return row;
}

// Reducing the rows to their chatters lets one comparison check both the order and the exact set,
// and a failure then prints readable ids.
QStringList chattersOf(const QList<ImConversation> &list)
{
    QStringList chatters;
    for (const ImConversation &c : list)
        chatters << c.chatter;
    return chatters;
}
} // namespace

// The robot manager is given a callable instead of a chat manager, because members are built
// before SetUp runs. The callable looks up chat() only when it is invoked, so it must not be
// called during construction.
class ChatListRowsTest : public ChatFixture
{
protected:
    RobotManager &robots() { return m_robots; }

private:
    RobotManager m_robots{[this]() -> ImChatManager & { return chat(); }};
};

TEST_F(ChatListRowsTest, NewestFirstAndConversationsWithoutMessagesLast)
{
    // The input mixes dated and undated conversations on purpose. The times 300, 200 and 100 give
    // c, e, b, and then a and d follow in the order they came in, so the sort has to keep the
    // input order among conversations without messages.
    const QList<ImConversation> sorted = ChatListRows::loadDataSource(
        {conversation("a"), conversation("b", 100), conversation("c", 300), conversation("d"), conversation("e", 200)});
    EXPECT_EQ(chattersOf(sorted), (QStringList{"c", "e", "b", "a", "d"}));
    EXPECT_TRUE(ChatListRows::loadDataSource({}).isEmpty());
}

TEST_F(ChatListRowsTest, SingleChatNamesAndAvatarsFromTheMiniUserTable)
{
    // Id 1 has a name of its own here, so the checks below can tell the fixed customer-service
    // title from a plain table lookup. Id 1025 appears twice to show which row is used.
    const MiniUsers users({user(1025, "旧名"), user(1025, "李四", "upload/avatar/1025.png"), user(1, "客服小王")});
    ChatListRows::Row row =
        ChatListRows::listRow(conversation("1025", 10), users, chat(), robots());
    EXPECT_EQ(row.name, QStringLiteral("李四")); // the last row of an id wins
    // The stored path is relative, and the row puts the base address directly in front of it.
    EXPECT_EQ(row.imageURL, AppConfig::baseUrl() + "upload/avatar/1025.png");
    EXPECT_EQ(row.placeholderImage, QStringLiteral("icon_user_default"));

    row = ChatListRows::listRow(conversation("1", 10), users, chat(), robots());
    EXPECT_EQ(row.name, QStringLiteral("在线客服"));
    EXPECT_EQ(row.placeholderImage, QStringLiteral("icon_online_service"));
    // The title of the opened chat follows the same customer-service rule as the row, so the name
    // does not change when the user taps it.
    EXPECT_EQ(ChatListRows::openTitle(conversation("1", 10), users, {}), QStringLiteral("在线客服"));
    // The search results know no customer-service rule.
    EXPECT_EQ(ChatListRows::searchRow(conversation("1", 10), users, {}).name, QStringLiteral("客服小王"));

    // 2048 is in neither the user table nor the robot manager. The id then stands in for the name,
    // and the image address stays empty so that only the placeholder is shown.
    row = ChatListRows::listRow(conversation("2048", 10), users, chat(), robots());
    EXPECT_EQ(row.name, QStringLiteral("2048"));
    EXPECT_TRUE(row.imageURL.isEmpty());

    // A robot, which has no row among the people, shows its nickname.
    robots().addRobotsToMemory({ImRobot{QStringLiteral("robot01"), QStringLiteral("小助手")}});
    // The same manager was already used by the calls above, so a robot added later has to be
    // picked up without building anything anew.
    EXPECT_EQ(ChatListRows::listRow(conversation("robot01", 10), users, chat(), robots()).name,
              QStringLiteral("小助手"));
}

TEST_F(ChatListRowsTest, AvatarPathsThatLeaveTheBaseAddressLoadNothing)
{
    // Only a relative path that stays below the base address may be joined to it. These entries
    // carry a scheme, start at the root or with a second host, use a backslash, or climb with
    // "..", once percent-encoded as %2e%2e. In "upload/../../x.png" the first step only cancels
    // "upload" and the second one leaves the base, so looking at the start of the path is not
    // enough.
    const char *unsafe[] = {"http://evil/x.png", "file:///etc/passwd", "/etc/passwd", "//evil/x.png",
                            "a\\b.png", "../secret.png", "upload/../../x.png", "upload/%2e%2e/x.png", "javascript:x"};
    for (const char *path : unsafe) {
        const MiniUsers users({user(1025, "李四", path)});
        EXPECT_TRUE(ChatListRows::listRow(conversation("1025", 10), users, chat(), robots()).imageURL.isEmpty())
            << path;
        // List rows and search rows are built by different functions, so the rule is checked on
        // both.
        EXPECT_TRUE(ChatListRows::searchRow(conversation("1025", 10), users, {}).imageURL.isEmpty()) << path;
    }
}

TEST_F(ChatListRowsTest, GroupRowsCacheSubjectAndPublicFlagOnceTheGroupIsKnown)
{
    // The group is created by the other user, with 1024 as a member, so the chat manager under
    // test first has to fetch it before its group list can name it.
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    ImGroupStyleSetting setting;
    setting.style = ImGroupStyle::PublicOpenJoin;
    const auto [group, error] = ImWorld::await<ImGroup>([&](auto done) {
        lisi.chatManager().createGroup(QStringLiteral("展商群"), QString(), {QStringLiteral("1024")}, QString(), setting,
                                       done);
    });
    // Everything below uses the new group's id, so the test stops here if the creation failed.
    ASSERT_FALSE(error.isError());
    const MiniUsers users;
    // A group the list does not know: its id, the group placeholder, nothing written.
    ChatListRows::Row row = ChatListRows::listRow(conversation("g-unknown", 10, ImConversationType::GroupChat), users,
                                                  chat(), robots());
    EXPECT_EQ(row.name, QStringLiteral("g-unknown"));
    EXPECT_EQ(row.placeholderImage, QStringLiteral("icon_contacts_group"));
    EXPECT_TRUE(row.imageURL.isEmpty());
    // Building a row can write to stored conversations, as the second half of this test shows. An
    // unknown group must not leave an empty subject behind, because a cached subject would later
    // win over the real name.
    for (const ImConversation &c : chat().conversations())
        EXPECT_TRUE(c.ext.isEmpty()) << c.chatter.toStdString();

    const ImConversation unknown = conversation(group.groupId, 10, ImConversationType::GroupChat);
    // The order matters. The fetch makes the subject and style known, the next line makes sure
    // chat() holds a conversation for the group, and only then can listRow store the two keys in
    // it.
    ImWorld::await<QList<ImGroup>>([&](auto done) { chat().fetchMyGroups(done); });
    chat().conversation(group.groupId, ImConversationType::GroupChat);
    row = ChatListRows::listRow(unknown, users, chat(), robots());
    EXPECT_EQ(row.name, QStringLiteral("展商群"));
    // The keys are read back from chat() because `unknown` is a local copy. If no conversation
    // matched, `stored` would keep its empty ext and both checks below would fail, so a missing
    // entry cannot pass unnoticed.
    ImConversation stored;
    for (const ImConversation &c : chat().conversations())
        if (c.chatter == group.groupId)
            stored = c;
    EXPECT_EQ(stored.ext.value(ConversationExtKeys::groupSubject()).toString(), QStringLiteral("展商群"));
    EXPECT_TRUE(stored.ext.value(ConversationExtKeys::isPublic()).toBool());
    // From now on the cached subject names the row, whatever the group list says.
    ImConversation cached = unknown;
    // The flag is false here, yet the cached subject is used. What counts is that both keys are
    // present, not the value of the flag.
    cached.ext = {{ConversationExtKeys::groupSubject(), "旧群名"}, {ConversationExtKeys::isPublic(), false}};
    EXPECT_EQ(ChatListRows::listRow(cached, users, chat(), robots()).name, QStringLiteral("旧群名"));
    // With the subject alone the row still asks the group list, but the title takes the subject.
    ImConversation subjectOnly = unknown;
    // The two functions differ on purpose in this case: listRow needs both keys before it trusts
    // the cache, while openTitle is content with the subject, even though it is handed a group
    // list that knows the newer name.
    subjectOnly.ext = {{ConversationExtKeys::groupSubject(), "旧群名"}};
    EXPECT_EQ(ChatListRows::listRow(subjectOnly, users, chat(), robots()).name, QStringLiteral("展商群"));
    EXPECT_EQ(ChatListRows::openTitle(subjectOnly, users, chat().groupList()), QStringLiteral("旧群名"));
    // A chat room shows its id unless both keys are there.
    EXPECT_EQ(ChatListRows::listRow(conversation("room9", 10, ImConversationType::ChatRoom), users, chat(), robots())
                  .name,
              QStringLiteral("room9"));
    EXPECT_EQ(ChatListRows::searchRow(conversation("room9", 10, ImConversationType::ChatRoom), users, {})
                  .placeholderImage,
              QStringLiteral("groupPublicHeader"));
}

TEST_F(ChatListRowsTest, DigestByKindOfTheLastBody)
{
    // This local manager hides the fixture's robots() and knows a single robot, so every other
    // chatter in the test counts as a person.
    RobotManager robots([this]() -> ImChatManager & { return chat(); });
    robots.addRobotsToMemory({ImRobot{QStringLiteral("robot01"), QStringLiteral("小助手")}});
    struct Case
    {
        ImMessageBody body;
        QString digest;
    };
    // Text is shown with its emoticon code replaced by the character itself. Media and location
    // bodies give a fixed label instead of their file name or address, and a command body gives an
    // empty digest.
    const Case cases[] = {
        {ImMessageBody::textBody(QStringLiteral("你好[(D)]")), QStringLiteral("你好") + QString::fromUtf8("\xF0\x9F\x91\x8D")},
        {ImMessageBody::imageBody("p.png", "p.png"), StringTable::text("message.image1")},
        {ImMessageBody::videoBody("v.mp4", "v.mp4", 3), StringTable::text("message.video1")},
        {ImMessageBody::locationBody(31, 121, "上海"), StringTable::text("message.location1")},
        {ImMessageBody::voiceBody("v.amr", "v.amr", 3), StringTable::text("message.voice1")},
        {ImMessageBody::commandBody("1"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatListRows::subTitleMessageByConversation(conversation("1025", 10, ImConversationType::Chat, c.body),
                                                              robots),
                  c.digest)
            << int(c.body.type);
    // The table above compares two lookups of the same key. If the string were missing and the
    // lookup handed back its key, both sides would still agree, so this line proves that a real
    // label exists.
    EXPECT_NE(StringTable::text("message.voice1"), QStringLiteral("message.voice1"));
    // Without a time the helper sets no latest message, so digest and time must both cope with its
    // absence and return empty strings.
    EXPECT_EQ(ChatListRows::subTitleMessageByConversation(conversation("1025"), robots), QString());
    EXPECT_EQ(ChatListRows::lastMessageTimeByConversation(conversation("1025"), Clock::system()), QString());

    // A robot menu lies three maps deep: the msgtype entry holds a choice, which holds the title
    // and the list of options. The digest is taken from that title.
    const QVariantMap menu{{MessageExtKeys::robotMessage(), true},
                           {MessageExtKeys::msgtype(),
                            QVariantMap{{MessageExtKeys::choice(), QVariantMap{{MessageExtKeys::choiceTitle(), "请选择"},
                                                                               {MessageExtKeys::choiceList(), QVariantList{"A"}}}}}}};
    // The time of 10 is needed: it gives the conversation a latest message, which the next line
    // writes to.
    ImConversation fromRobot = conversation("robot01", 10);
    fromRobot.latestMessage->ext = menu;
    EXPECT_EQ(ChatListRows::subTitleMessageByConversation(fromRobot, robots), QStringLiteral("请选择"));
    // The ext is identical, but 1025 is not a known robot. The flag in the message alone does not
    // make it a menu, and the digest falls back to the text "hi".
    ImConversation forged = conversation("1025", 10);
    forged.latestMessage->ext = menu;
    EXPECT_EQ(ChatListRows::subTitleMessageByConversation(forged, robots), QStringLiteral("hi"));
}

TEST_F(ChatListRowsTest, BadgeTextAndSize)
{
    struct Case
    {
        qint64 count;
        QString text;
        int points;
    };
    // The font shrinks in two steps, and the values sit on both sides of each: 9 gives 13 and 10
    // gives 12, then 98 gives 12 and 99 gives 10. So 99 already has the smallest size although it
    // has two digits, and 1234 is written out in full.
    const Case cases[] = {{5, "5", 13}, {9, "9", 13}, {10, "10", 12}, {42, "42", 12}, {98, "98", 12},
                          {99, "99", 10}, {1234, "1234", 10}};
    for (const Case &c : cases) {
        EXPECT_EQ(ChatListRows::badgeText(c.count), c.text);
        EXPECT_EQ(ChatListRows::badgePointSize(c.count), c.points) << c.count;
    }
    // A count of zero or below gives no text, so a negative count never appears as a number.
    EXPECT_TRUE(ChatListRows::badgeText(0).isEmpty());
    EXPECT_TRUE(ChatListRows::badgeText(-3).isEmpty());
}

TEST_F(ChatListRowsTest, SearchFindsEachConversationOnceInListOrder)
{
    // Two partners share a name; one chatter has no mini-user row; a group id contains the text.
    const MiniUsers users({user(1025, "李四"), user(1026, "李四"), user(1027, "王五")});
    const QList<ImConversation> list{conversation("1026", 30), conversation("1027", 20), conversation("1025", 10),
                                     conversation("李四群", 5, ImConversationType::GroupChat), conversation("2000")};
    // There is one text for each conversation, in list order and with repeats. The name is used
    // where the user table has one, otherwise the id, as for the group and for 2000.
    const QStringList texts = ChatListRows::searchTexts(list, users);
    EXPECT_EQ(texts, (QStringList{"李四", "王五", "李四", "李四群", "2000"}));
    // The matcher hands back every matching text, duplicates included.
    EXPECT_EQ(chattersOf(ChatListRows::searchResults({"李四", "李四", "李四群"}, list, users)),
              (QStringList{"1026", "1025"}));
    // Feeding all five texts back yields three conversations. Results are resolved through the
    // names in the user table, so 李四群 and 2000 lead to nothing, and the second 李四 adds no further
    // copy of 1026 or 1025.
    EXPECT_EQ(chattersOf(ChatListRows::searchResults(texts, list, users)), (QStringList{"1026", "1027", "1025"}));
    EXPECT_TRUE(ChatListRows::searchResults({"2000"}, list, users).isEmpty());
}

TEST_F(ChatListRowsTest, ShowNameByConversationType)
{
    RobotManager robots([this]() -> ImChatManager & { return chat(); });
    robots.addRobotsToMemory({ImRobot{QStringLiteral("robot01"), QStringLiteral("小助手")}});
    const UserProfileManager &profiles = UserProfileManager::sharedInstance();
    // The robot was added as robot01 and is asked for as ROBOT01, so the lookup must ignore case.
    EXPECT_EQ(ChatListRows::showName(conversation("ROBOT01"), robots, profiles), QStringLiteral("小助手"));
    // No cached chat profile: the user name itself.
    EXPECT_EQ(ChatListRows::showName(conversation("1025"), robots, profiles), QStringLiteral("1025"));
    ImConversation group = conversation("g1", 0, ImConversationType::GroupChat);
    EXPECT_EQ(ChatListRows::showName(group, robots, profiles), QStringLiteral("g1"));
    // An ext that holds only the flag gives an empty name, while an empty ext gave the id. Once a
    // group has any ext, the subject is taken from it even if it is missing.
    group.ext = {{ConversationExtKeys::isPublic(), true}};
    EXPECT_EQ(ChatListRows::showName(group, robots, profiles), QString());
    group.ext.insert(ConversationExtKeys::groupSubject(), QStringLiteral("展商群"));
    EXPECT_EQ(ChatListRows::showName(group, robots, profiles), QStringLiteral("展商群"));
    // For a chat room the ext is not consulted at all. The subject is present here and the id is
    // still shown.
    ImConversation room = conversation("r1", 0, ImConversationType::ChatRoom);
    room.ext = {{ConversationExtKeys::groupSubject(), QStringLiteral("聊天室")}};
    EXPECT_EQ(ChatListRows::showName(room, robots, profiles), QStringLiteral("r1"));
}
