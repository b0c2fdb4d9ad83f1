// Another user's profile: the mini-user row, the two buttons and the card-exchange request.
#include "ImContactsFixture.h"

#include "core/model/TableRecords.h"
#include "imcontacts/UserProfileViewController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "samplebackend/actions/ContactsSampleState.h"

// Each test starts with a mini-user row for user 2003 in the local table store and none for 4242,
// so a known and an unknown user can be compared. The logged-in user is 1024.
class UserProfileTest : public ImContactsFixture
{
protected:
    void SetUp() override
    {
        ImContactsFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without this
        // row.
        ASSERT_TRUE(TableStore::shared().insert(
            UserMini4List{2003, QStringLiteral("钱多多"), QStringLiteral("upload/avatar/2003.png")}));
    }

    // The default name differs on purpose from the stored 钱多多: whichever text the label shows
    // tells whether it came from the opener or from the table.
    UserProfileViewController *openProfile(int lId, const QString &name = QStringLiteral("opener's name"))
    {
        return open<UserProfileViewController>(QStringLiteral("UserProfileViewController"),
                                               {{QStringLiteral("username"), name}, {QStringLiteral("lId"), lId}});
    }

    // Taps 交换名片 and answers the message alert.
    void exchange(UserProfileViewController *profile, int button, const QString &typed)
    {
        ASSERT_NE(profile->exchangeButton(), nullptr);
        profile->exchangeButton()->click();
        // Exactly one alert is expected, so a test that has already raised one must call
        // alerts->clear() before it comes here again.
        ASSERT_EQ(alerts->shown().size(), 1u);
        EXPECT_EQ(alerts->shown().back().message, tr("saySomething"));
        EXPECT_EQ(alerts->shown().back().textFieldPlaceholders.size(), 1);
        // Button 1 sends and button 0 cancels. The list holds one text for the alert's one text
        // field. A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(alerts->answer(button, {typed}));
    }

    // Looks up by the card-holder entry's lId, which is not the user's id: the entry for user 2003
    // is 3003. Gives nullopt when there is no such row, and otherwise a copy that outlives the
    // result list.
    static std::optional<ContactsDetail> storedContact(int lId)
    {
        const auto rows = TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), lId));
        return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    }
};

TEST_F(UserProfileTest, MiniUserRowReplacesTheOpenersNameAndOthersGetTwoButtons)
{
    auto *profile = openProfile(2003);
    EXPECT_EQ(profile->title(), tr("title.profile"));
    EXPECT_EQ(profile->usernameLabel()->text(), QStringLiteral("钱多多"));
    EXPECT_EQ(profile->usernameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(profile->avatar(), QStringLiteral("upload/avatar/2003.png"));
    EXPECT_EQ(profile->tableView()->rectForRow({0, 0}).height(), 70);
    ASSERT_NE(profile->messageButton(), nullptr);
    ASSERT_NE(profile->exchangeButton(), nullptr);
    EXPECT_EQ(profile->messageButton()->text(), QStringLiteral("发消息"));
    EXPECT_EQ(profile->exchangeButton()->text(), QStringLiteral("交换名片"));
    // Both buttons are 300 wide from x 10. The first ends at y 15 + 40 = 55, which leaves a gap of
    // 15 before the second at 70.
    EXPECT_EQ(profile->messageButton()->geometry(), QRect(10, 15, 300, 40));
    EXPECT_EQ(profile->exchangeButton()->geometry(), QRect(10, 70, 300, 40));
    EXPECT_TRUE(profile->exchangeButton()->styleSheet().contains(QStringLiteral("rgb(255, 88, 44)")));
    // The avatar is asked for at the back end's address of the stored path.
    EXPECT_EQ(profile->headImageView()->loadingUrl(), backend.baseUrl() + QStringLiteral("upload/avatar/2003.png"));
}

TEST_F(UserProfileTest, UnknownUserKeepsTheOpenersNameAndTheLoggedInUserGetsNoButtons)
{
    // There is no row for 4242, so nothing replaces the opener's name. Its tags must come through
    // as typed, which goes with the plain-text format checked in the test above.
    auto *stranger = openProfile(4242, QStringLiteral("<b>Ann</b>"));
    EXPECT_EQ(stranger->usernameLabel()->text(), QStringLiteral("<b>Ann</b>"));
    EXPECT_TRUE(stranger->headImageView()->loadingUrl().isEmpty());
    EXPECT_FALSE(stranger->headImageView()->image().isNull()); // the default avatar
    EXPECT_NE(stranger->exchangeButton(), nullptr);

    // An avatar "path" naming another address is not fetched.
    ASSERT_TRUE(TableStore::shared().insert(
        UserMini4List{4343, QStringLiteral("Eve"), QStringLiteral("http://elsewhere.example/x.png")}));
    auto *foreign = openProfile(4343);
    // No address is being loaded, yet the view still has a picture, so a refused path leaves the
    // user with an image just as a missing row does.
    EXPECT_TRUE(foreign->headImageView()->loadingUrl().isEmpty());
    EXPECT_FALSE(foreign->headImageView()->image().isNull());

    auto *own = openProfile(1024, QStringLiteral("张三"));
    // For the logged-in user the buttons are not created at all: the accessors give null, not a
    // hidden button. Code that uses them must check first.
    EXPECT_EQ(own->messageButton(), nullptr);
    EXPECT_EQ(own->exchangeButton(), nullptr);
    EXPECT_EQ(own->tableView()->numberOfRows(0), 1);
}

TEST_F(UserProfileTest, MessageOpensAOneToOneChatTitledWithTheName)
{
    auto *profile = openProfile(2003);
    profile->messageButton()->click();
    // Lets work queued by the click finish before the top screen is read.
    drainEvents();
    auto *chat = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(chat, nullptr);
    // The chat partner is the user id as text, while the title is the name from the table row and
    // not the one the opener passed.
    EXPECT_EQ(chat->property(QStringLiteral("chatter")), QVariant(QStringLiteral("2003")));
    EXPECT_EQ(chat->property(QStringLiteral("conversationType")).toInt(), 0);
    EXPECT_EQ(chat->property(QStringLiteral("title")), QVariant(QStringLiteral("钱多多")));
}

TEST_F(UserProfileTest, CardExchangeSendsTheMessageAndStoresTheContactAsInvited)
{
    struct Case
    {
        QString typed;
        QString sent;
    };
    // An empty text is replaced by a default message that starts with the sender's id, 1024; a
    // typed text goes out unchanged.
    const Case cases[] = {{QString(), QStringLiteral("1024 申请与你交换名片")},
                          {QStringLiteral("你好, 我是张三"), QStringLiteral("你好, 我是张三")}};
    // The back end's count runs on through the loop, so each pass waits for it to exceed the
    // number already seen: above 0 first, then above 1.
    int requests = 0;
    for (const Case &c : cases) {
        alerts->clear();
        auto *profile = openProfile(2003);
        exchange(profile, 1, c.typed);
        ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/addContacts")) > requests; }));
        ++requests;
        const auto sent = backend.requests(QStringLiteral("/app/addContacts")).last().fields;
        EXPECT_EQ(sent.value(QStringLiteral("p.id")), QStringLiteral("2003"));
        EXPECT_EQ(sent.value(QStringLiteral("p.option")), QStringLiteral("1"));
        EXPECT_EQ(sent.value(QStringLiteral("p.str1")), c.sent);
        // 钱七 has the application waiting with the message; no relation exists yet, so
        // nothing is stored.
        const QJsonArray pending = sampleContactsPending(backend, 2003);
        // Still one on the second pass: asking again leaves a single waiting application, which
        // then carries the newer message.
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending.first()[QStringLiteral("user_id")].toInt(), 1024);
        EXPECT_EQ(pending.first()[QStringLiteral("memo")].toString(), c.sent);
        // Pending events are handled first, so that the zero below is not read before the screen
        // has had a chance to act on the reply.
        drainEvents();
        EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 0);
    }

    // Once 钱七 has asked too, the exchange completes: the reply's contact is stored as invited.
    backend.withLock([&] { sampleApplyForCard(backend, 2003, 1024, QString()); });
    // The last pass left its alert recorded, and exchange() accepts only one.
    alerts->clear();
    exchange(openProfile(2003), 1, QString());
    const int lId = 3003; // 张三's card-holder entry of 钱七
    ASSERT_TRUE(waitUntil([&] { return storedContact(lId).has_value(); }));
    EXPECT_EQ(storedContact(lId)->inviteFlag, 1);
    EXPECT_EQ(storedContact(lId)->user_id, 2003);
    // Completing the exchange also uses up the application that waited for 1024.
    EXPECT_TRUE(sampleContactsPending(backend, 1024).isEmpty());
}

TEST_F(UserProfileTest, AcceptedRequestReplacesTheStoredRowOfTheSameContact)
{
    ContactsDetail old;
    old.lId = 3003; // 张三's card-holder entry of 钱七
    old.user_id = 2003;
    // A marker the new row does not carry. Finding the memo empty later shows that the whole row
    // was replaced, not just its flag.
    old.memo = QStringLiteral("old row");
    ASSERT_TRUE(TableStore::shared().insert(old));
    // With the other side's application already waiting, the request below completes the exchange
    // and its reply brings a contact to store.
    backend.withLock([&] { sampleApplyForCard(backend, 2003, 1024, QString()); });
    auto *profile = openProfile(2003);
    exchange(profile, 1, QString());
    // A row with this lId is there from the start, so its presence alone would prove nothing; the
    // wait looks at the flag as well.
    ASSERT_TRUE(waitUntil([&] { return storedContact(3003) && storedContact(3003)->inviteFlag == 1; }));
    // The new contact has the same lId as the old row, so the count stays at 1 instead of growing
    // to 2.
    EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 1);
    EXPECT_EQ(storedContact(3003)->memo, QString());
    ASSERT_TRUE(storedContact(3003)->usercard.has_value());
    EXPECT_EQ(storedContact(3003)->usercard->name, QStringLiteral("钱七"));
}

TEST_F(UserProfileTest, CancelSendsNothingAndABusinessErrorStoresNothing)
{
    auto *profile = openProfile(2003);
    // Text is given along with button 0 to show that cancelling wins even when something was
    // typed.
    exchange(profile, 0, QStringLiteral("typed but cancelled"));
    drainEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/addContacts")), 0);

    alerts->clear();
    auto *unknown = openProfile(4242);
    exchange(unknown, 1, QString());
    // The first alert is the message prompt that exchange() answered, the second the back end's
    // refusal, hence two.
    ASSERT_TRUE(waitUntil([&] { return alerts->shown().size() == 2; }));
    EXPECT_EQ(alerts->shown().back().message, QStringLiteral("用户不存在"));
    EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 0);
}
