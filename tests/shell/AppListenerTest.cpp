// The application-wide listener against a second client on the embedded IM service.
#include "tests/shell/ShellFixture.h"

#include "core/model/TableRecords.h"
#include "platform/NotificationCenter.h"

namespace {

// Events travel through the embedded service and arrive later, so these tests wait for an effect
// before they check the rest. User 12 is the app's account, 34 is the peer.
class AppListenerTest : public ShellFixture
{
protected:
    // Searches the table again on each call, so the answer reflects what the listener has stored
    // by then. Gives nullopt when no row has the id; assert that a row exists before using the
    // arrow on it.
    std::optional<UserMini4List> row(int id)
    {
        const auto rows = TableStore::shared().search<UserMini4List>();
        for (const UserMini4List &r : rows) {
            if (r.lId == id)
                return r;
        }
        return std::nullopt;
    }
    // Unread messages in the one-to-one chat with 34. Tests use it as the sign of arrival when a
    // message should have no other visible effect. Group messages are counted in another
    // conversation.
    int received() const { return int(app->conversation("34", ImConversationType::Chat).unreadCount); }
};

TEST_F(AppListenerTest, MessageRaisesTheBadgeAndStoresTheSendersProfile)
{
    logIn();
    TabBarItem *item = main()->chatListVC()->tabBarItem();
    // With nothing unread the badge has no value at all, rather than "0".
    EXPECT_FALSE(item->badgeValue());

    // The second argument is the sender's profile as id, name and avatar separated by bars: this
    // one gives id 34, name "Li" and avatar "img/a.png".
    sendText("hello", "34|Li|img/a.png");
    ASSERT_TRUE(waitUntil([&] { return item->badgeValue() == QString("1"); }));
    EXPECT_EQ(AppBadge::number(), 1);
    EXPECT_TRUE(delegate->window()->windowTitle().endsWith("(1)"));
    ASSERT_TRUE(row(34));
    EXPECT_EQ(row(34)->name, "Li");
    EXPECT_EQ(row(34)->avatar, "img/a.png");

    // A new name and avatar from the same sender must replace the stored ones. row() returns the
    // first match, so a second row added behind the old one would still show "Li" and fail.
    sendText("again", "34|Li Lei|img/b.png");
    ASSERT_TRUE(waitUntil([&] { return item->badgeValue() == QString("2"); }));
    EXPECT_EQ(row(34)->name, "Li Lei");
    EXPECT_EQ(row(34)->avatar, "img/b.png");
    EXPECT_TRUE(placeholder(main()->chatListVC())->calls().contains("refreshDataSource"));

    // Marking as read changes the unread count; the direct call then recomputes the badges, so the
    // checks need no wait.
    app->markAllMessagesAsRead("34");
    main()->setupUnreadMessageCount();
    EXPECT_FALSE(item->badgeValue());
    EXPECT_EQ(AppBadge::number(), 0);
}

TEST_F(AppListenerTest, ForgedOrMalformedUserInfoChangesNothing)
{
    logIn();
    // The known user has values that differ from the forged ones, so an overwrite would show.
    UserMini4List known;
    known.lId = 56;
    known.name = "Wang";
    known.avatar = "img/w.png";
    ASSERT_TRUE(TableStore::shared().insert(known));

    // In turn: a known user who is not the sender, an unknown user who is not the sender, the
    // sender's id without name and avatar, an id that is no number, and nothing at all.
    const QString infos[] = {"56|Hacker|img/x.png", "77|Nobody|img/n.png", "34", "abc|Li|img", ""};
    int sent = 0;
    for (const QString &info : infos) {
        sendText("forged", info);
        ++sent;
        // The message itself must still be received whatever its profile text holds. Waiting for
        // the count to rise one by one also keeps a failure tied to its own input.
        ASSERT_TRUE(waitUntil([&] { return received() == sent; })) << info.toStdString();
    }
    EXPECT_EQ(row(56)->name, "Wang");
    EXPECT_FALSE(row(77));
    EXPECT_FALSE(row(34));
    // Qt's toInt() gives 0 for text such as "abc" or "", so a listener that skipped the check
    // would leave a row with id 0.
    EXPECT_FALSE(row(0));
}

TEST_F(AppListenerTest, CommandProfilesFillUnknownUsersButRenameOnlyTheSender)
{
    logIn();
    UserMini4List known;
    known.lId = 56;
    known.name = "Wang";
    ASSERT_TRUE(TableStore::shared().insert(known));

    // Entries are separated by semicolons, and the empty one between the two in a row must be
    // skipped. Here 34 and 78 are added, while 56 keeps "Wang", because it is already known and is
    // not the sender.
    ImMessage command = ImMessage::make("12", ImConversationType::Chat, ImMessageBody::commandBody("1"),
                                        {{"m", "34|Li|a.png;;56|Renamed|r.png;78|Zhao|z.png"}});
    peer().sendMessage(command);
    // 78 is the last entry, behind both the empty one and the one for 56, so its row shows that
    // neither stopped the reading of the list.
    ASSERT_TRUE(waitUntil([&] { return row(78).has_value(); }));
    EXPECT_EQ(row(34)->name, "Li");
    EXPECT_EQ(row(56)->name, "Wang");
    EXPECT_EQ(row(78)->name, "Zhao");

    // The same attribute under command "2" must store nothing. That leaves no effect to wait for,
    // so an ordinary text is sent after it and its arrival is awaited instead.
    peer().sendMessage(ImMessage::make("12", ImConversationType::Chat, ImMessageBody::commandBody("2"),
                                       {{"m", "90|Other|o.png"}}));
    sendText("after", "34|Li|a.png");
    // A count of 1 stands for the text alone: the wait relies on the two commands not counting as
    // unread messages.
    ASSERT_TRUE(waitUntil([&] { return received() == 1; }));
    EXPECT_FALSE(row(90));
}

TEST_F(AppListenerTest, MessagesWithinThreeSecondsRingOnce)
{
    logIn();
    sendText("one", "34|Li|a.png");
    ASSERT_TRUE(waitUntil([&] { return received() == 1; }));
    // Only one second after the first ring, so the second message is received but makes neither a
    // sound nor a vibration.
    clock.advance(1000);
    sendText("two", "34|Li|a.png");
    ASSERT_TRUE(waitUntil([&] { return received() == 2; }));
    EXPECT_EQ(vibrations(), 1);
    // The new-message sound file ships with the app now.
    EXPECT_EQ(sounds->played().filter(QStringLiteral("music.bundle/in.wav")).size(), 1);

    // 1000 + 2000 = 3000 ms, exactly the limit: at three seconds the next message rings again.
    clock.advance(2000); // three seconds after the sound
    sendText("three", "34|Li|a.png");
    ASSERT_TRUE(waitUntil([&] { return received() == 3; }));
    EXPECT_EQ(vibrations(), 2);
    EXPECT_TRUE(notifications->scheduled().empty());
}

TEST_F(AppListenerTest, InTheBackgroundAMessageBecomesADesktopNotification)
{
    logIn();
    // The run state is faked, so the window need not really lose the foreground.
    AppState::setOverride(AppRunState::Background);
    sendText("hello", "34|Li|a.png");
    ASSERT_TRUE(waitUntil([&] { return notifications->scheduled().size() == 1; }));
    const LocalNotification first = notifications->scheduled().at(0);
    EXPECT_EQ(first.alertBody, "Li:hello");
    EXPECT_TRUE(first.hasSound);
    EXPECT_EQ(first.userInfo.value("ConversationChatter"), "34");
    // 0 marks a one-to-one chat; the group test below expects 1. Together with the chatter this
    // tells which conversation to open when the notification is tapped.
    EXPECT_EQ(first.userInfo.value("MessageType"), 0);

    // Two seconds are still within the three-second limit, so the next notification must appear
    // without sound.
    clock.advance(2000);
    // Takes a copy of the time to compare with later. The first notification had a sound, so the
    // optional is expected to hold a value here.
    const QDateTime lastSound = *main()->ringer().lastPlaySoundDate();
    peer().sendMessage(ImMessage::make("12", ImConversationType::Chat,
                                       ImMessageBody::imageBody(world.writeImage("p.png"), "p.png")));
    ASSERT_TRUE(waitUntil([&] { return notifications->scheduled().size() == 2; }));
    EXPECT_FALSE(notifications->scheduled().at(1).hasSound);
    EXPECT_EQ(notifications->scheduled().at(1).alertBody, "您有一条新消息"); // no "userInfo", no title
    EXPECT_EQ(*main()->ringer().lastPlaySoundDate(), lastSound);
    // Neither notification vibrates, not even the first, which had a sound.
    EXPECT_EQ(vibrations(), 0);
}

TEST_F(AppListenerTest, GroupMessagesNameTheGroupAndIgnoredGroupsStaySilent)
{
    logIn();
    // await() turns the completion callback into a pair of result and error. The peer owns the
    // group and names 12 as a member.
    auto [group, error] = ImWorld::await<ImGroup>([&](auto done) {
        peer().createGroup("Fair", "", {"12"}, "welcome", {ImGroupStyle::PrivateMemberCanInvite, 200}, done);
    });
    ASSERT_FALSE(error);
    // The app learns of the group later than its creator does. Without this wait the messages
    // below could arrive before the group is known to the app.
    ASSERT_TRUE(waitUntil([&] { return !app->groupList().isEmpty(); }));
    const auto groupUnread = [&] { return app->conversation(group.groupId, ImConversationType::GroupChat).unreadCount; };
    // Sends to the group and waits until its unread count passes the earlier value, so it works
    // whatever count the group starts with. Gives false if the message does not arrive in time.
    const auto sendToGroup = [&](const QString &text, const QString &info) {
        const int before = groupUnread();
        peer().sendMessage(ImMessage::make(group.groupId, ImConversationType::GroupChat, ImMessageBody::textBody(text),
                                           {{"userInfo", info}}));
        return waitUntil([&] { return groupUnread() > before; });
    };

    AppState::setOverride(AppRunState::Background);
    ASSERT_TRUE(sendToGroup("opening", "34|Li|a.png"));
    ASSERT_EQ(notifications->scheduled().size(), 1u);
    // For a group the text is sender, group name in brackets, then the message.
    EXPECT_EQ(notifications->scheduled().at(0).alertBody, "Li(Fair):opening");
    EXPECT_EQ(notifications->scheduled().at(0).userInfo.value("MessageType"), 1);

    // The second half of the pair is the error, which is false on success.
    ASSERT_FALSE((ImWorld::await<QStringList>(
                      [&](auto done) { app->ignoreGroupPushNotification(group.groupId, true, done); }))
                     .second);
    AppState::setOverride(AppRunState::Active);
    // Ten seconds take the clock well past the three-second limit, so silence after this can only
    // come from the group being ignored.
    clock.advance(10000);
    const int rung = vibrations(); // the invitation into the group rang
    ASSERT_TRUE(sendToGroup("quiet", "34|Li Lei|b.png"));
    EXPECT_EQ(notifications->scheduled().size(), 1u);
    EXPECT_EQ(vibrations(), rung);
    EXPECT_EQ(row(34)->name, "Li Lei"); // the profile is kept all the same
}

TEST_F(AppListenerTest, FriendListChangesKeepChatsWithPeopleWhoAreNotFriends)
{
    logIn();
    // The messages are inserted locally, which creates three conversations without a second
    // client.
    for (const QString &chatter : {QString("1"), QString("34"), QString("56")})
        app->insertMessage(ImMessage::make(chatter, ImConversationType::Chat, ImMessageBody::textBody("hi")));
    auto chatters = [&] {
        QStringList names;
        for (const ImConversation &c : app->conversations())
            names << c.chatter;
        names.sort();
        return names;
    };
    ASSERT_EQ(chatters(), (QStringList{"1", "34", "56"}));

    // Adding 78 as a friend neither removes the chats with others nor creates one for 78.
    main()->didUpdateBuddyList({ImBuddy{"78"}}, {"78"}, true);
    EXPECT_EQ(chatters(), (QStringList{"1", "34", "56"}));

    auto *chatWith56 = new PlaceholderScreen("聊天", {{"chatter", "56"}});
    navigation()->pushViewController(new PlaceholderScreen("聊天", {{"chatter", "34"}}), false);
    navigation()->pushViewController(chatWith56, false);
    // The friend list is now empty, yet only the chat with 56 goes: 34 was not among the removed
    // names, "1" keeps its chat although it was, and the empty name has no effect.
    main()->didUpdateBuddyList({}, {"56", "1", ""}, false);
    EXPECT_EQ(chatters(), (QStringList{"1", "34"}));
    // The root and the chat with 34 remain. The open chat with 56 left the stack together with its
    // conversation.
    EXPECT_EQ(navigation()->viewControllers().size(), 2);
    EXPECT_EQ(placeholder(navigation()->topViewController())->chatter(), "34");
    EXPECT_TRUE(placeholder(main()->contactsVC())->calls().contains("reloadDataSource"));
}

TEST_F(AppListenerTest, IncomingCallPresentsTheCallScreenUntilItCloses)
{
    logIn();
    auto *chatScreen = new PlaceholderScreen("聊天", {{"chatter", "34"}});
    navigation()->pushViewController(chatScreen, false);
    ImError error;
    // The error is an out parameter; the returned session is the caller's side of the call.
    const ImCallSession outgoing = peer().makeCall("12", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    ASSERT_TRUE(waitUntil([&] { return main()->presentedViewController() != nullptr; }));
    auto *screen = placeholder(main()->presentedViewController());
    ASSERT_NE(screen, nullptr);
    // Both sides share one session id, so the screen can be matched to the caller's session.
    EXPECT_EQ(screen->property("session"), outgoing.sessionId);
    EXPECT_EQ(screen->property("isIncoming"), true);
    EXPECT_FALSE(main()->isListeningForCalls());
    // The chat beneath the call screen is told that it can no longer be seen.
    EXPECT_TRUE(chatScreen->calls().contains("setIsInvisible:1"));

    button(screen, "挂断")->click();
    // Listening resumes at once on hanging up, while the screen itself may take some turns of the
    // event loop to go.
    EXPECT_TRUE(main()->isListeningForCalls());
    ASSERT_TRUE(waitUntil([&] { return main()->presentedViewController() == nullptr; }));

    // A second call proves that the root really receives calls again, beyond what the flag says.
    peer().makeCall("12", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    EXPECT_TRUE(waitUntil([&] { return main()->presentedViewController() != nullptr; }));
}

TEST_F(AppListenerTest, CallsThatCannotBeTakenAreEndedWithoutAScreen)
{
    logIn();
    RecordingListener &peerEvents = world.listenerOf(peer());
    // One obstacle per case. Only the refused microphone is explained to the user by an alert; the
    // other two calls end silently.
    const struct
    {
        const char *name;
        ImCallType type;
        AppRunState state;
        bool microphone;
        bool picker;
        bool alert;
    } cases[] = {
        {"video in the background", ImCallType::Video, AppRunState::Background, true, false, false},
        {"picture picker open", ImCallType::Voice, AppRunState::Active, true, true, false},
        {"microphone refused", ImCallType::Voice, AppRunState::Active, false, false, true},
    };
    // The peer's recorder keeps its events across the cases, so the expected total grows by one
    // with each call.
    int ended = 0;
    for (const auto &c : cases) {
        AppState::setOverride(c.state);
        Microphone::setPermitted([m = c.microphone] { return m; });
        UserDefaults::standard().setValue("isShowPicker", c.picker);
        alerts->clear();
        ImError error;
        peer().makeCall("12", c.type, 50, &error);
        ASSERT_FALSE(error) << c.name;
        ++ended;
        ASSERT_TRUE(waitUntil([&] { return peerEvents.count("call:0") == ended; })) << c.name;
        EXPECT_EQ(peerEvents.callReasons.last(), ImCallEndReason::HangupByUser) << c.name;
        EXPECT_EQ(main()->presentedViewController(), nullptr) << c.name;
        EXPECT_EQ(alerts->shown().size(), c.alert ? 1u : 0u) << c.name;
    }
    // The defaults are shared by the process, and a leftover true would make later calls end
    // without a screen.
    UserDefaults::standard().setValue("isShowPicker", false);
}

TEST_F(AppListenerTest, CallOutRequestStartsOnlyVoiceOrVideoCalls)
{
    logIn();
    // Called for its effect alone: the client of user 34 should be there before it is called
    // below.
    peer();
    auto &center = NotificationCenter::defaultCenter();
    // The request must be a map; a bare chatter is ignored.
    center.post("callOutWithChatter", QString("34"));
    // 0 is voice and 1 is video, so 2 starts nothing.
    center.post("callOutWithChatter", QVariantMap{{"chatter", "34"}, {"type", 2}});
    // Without video support the otherwise valid request of type 1 is refused too.
    ShellScreens::setCanVideo([] { return false; });
    center.post("callOutWithChatter", QVariantMap{{"chatter", "34"}, {"type", 1}});
    EXPECT_EQ(main()->presentedViewController(), nullptr);

    // Voice does not depend on video support. The notification is handled within post(), so the
    // screen can be checked without waiting.
    center.post("callOutWithChatter", QVariantMap{{"chatter", "34"}, {"type", 0}});
    auto *screen = placeholder(main()->presentedViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->property("chatter"), "34");
    EXPECT_EQ(screen->property("isIncoming"), false);
    EXPECT_FALSE(main()->isListeningForCalls());
}

TEST_F(AppListenerTest, LoggedInElsewhereAlertsAndEndsLoggedOut)
{
    logIn();
    ASSERT_TRUE(placeholder(main()->profileVC())->showsLoggedInFace());
    // Gives the root something to close, so that the return to it after the alert can be seen.
    navigation()->pushViewController(new PlaceholderScreen("详情"), false);

    // The same account logs in on another device, and the service then ends the first session.
    LocalImClient &other = world.device("other-phone");
    ASSERT_FALSE(ImWorld::login(other, "12", "12-pw"));
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->shown().front().message, "您的账号已在其他设备登录");
    // The login flag and the stored secrets are already cleared while the alert is still
    // unanswered.
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 0);
    EXPECT_TRUE(SecureStore::shared().value("loginUserPassword").isEmpty());
    EXPECT_TRUE(SecureStore::shared().value("Cookie").isEmpty());
    EXPECT_FALSE(app->isLoggedIn());
    EXPECT_FALSE(placeholder(main()->profileVC())->showsLoggedInFace());

    alerts->answer(0);
    EXPECT_EQ(navigation()->viewControllers().size(), 1);
}

TEST_F(AppListenerTest, RemovedFromTheServerAlsoEndsTheSession)
{
    logIn();
    // The removal happens on the service; the app learns of it only through its listener.
    world.service->removeUserFromServer("12");
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->shown().front().message, "您的账号已被移除");
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 0);
    EXPECT_TRUE(SecureStore::shared().value("loginUserName").isEmpty());
    EXPECT_FALSE(placeholder(main()->chatListVC())->showsLoggedInFace());
}

TEST_F(AppListenerTest, FailedLoginOffersToWaitOrLogOut)
{
    logIn();
    // The failure is handed in directly while the client is in fact logged in, so waiting can
    // leave that session as it was.
    main()->didLogin({}, ImError{ImErrorCode::ServerTimeout, "timeout"});
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_TRUE(placeholder(main()->chatListVC())->calls().contains("isConnect:0"));
    alerts->answer(0); // wait
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 1);
    EXPECT_TRUE(app->isLoggedIn());

    main()->didLogin({}, ImError{ImErrorCode::ServerTimeout, "timeout"});
    alerts->answer(1); // log out
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 0);
    EXPECT_TRUE(SecureStore::shared().value("Cookie").isEmpty());
    // The flag and the cookie are cleared at once, but the client's own logout finishes later and
    // has to be awaited.
    EXPECT_TRUE(waitUntil([&] { return !app->isLoggedIn(); }));
}

} // namespace
