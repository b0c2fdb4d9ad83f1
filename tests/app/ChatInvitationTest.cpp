// A text message that invites the reader to an enterprise opens the membership screen when
// tapped, with the invitation's enterprise proposed.
#include "app/FeatureScreens.h"
#include "chat/ChatViewController.h"
#include "chat/IMChatViewCell.h"
#include "chat/MessageExtKeys.h"
#include "im/ImChatManager.h"
#include "shell/account/KIVVerifyUserCompanyViewController.h"
#include "tests/account/AccountFixture.h"
#include "tests/chat/BubblePoints.h"

#include <QTest>

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ChatInvitationTest : public AccountFixture
{
};

TEST_F(ChatInvitationTest, TappingAnEnterpriseInvitationOpensTheMembershipScreen)
{
    // The chat is opened by name further down and the tap must lead to the built membership
    // screen, so the registrations come first.
    FeatureScreens::registerAll();
    ASSERT_TRUE(logIn(QStringLiteral("13900000000"), QStringLiteral("654321")));
    const QString me = QStringLiteral("1025");
    LocalImClient &inviter = world.user(QStringLiteral("2001"));
    // The enterprise's name under p1 is the text the membership screen's field must hold at the
    // end.
    const QVariantMap invitation{{QStringLiteral("a"), 1}, {QStringLiteral("p1"), QStringLiteral("A公司")}};
    inviter.chatManager().sendMessage(ImMessage::make(me, ImConversationType::Chat,
                                                      ImMessageBody::textBody(QStringLiteral("欢迎加入A公司")),
                                                      {{MessageExtKeys::invitationOrProfiles(), invitation}}));
    // The message travels through the service, so the chat is opened only once the reader's client
    // lists a conversation with the inviter.
    ASSERT_TRUE(waitUntil([&] {
        for (const ImConversation &conversation : app->chatManager().conversations())
            if (conversation.chatter == world.id(QStringLiteral("2001")))
                return true;
        return false;
    }));
    nav->popToRootViewController(false);
    auto *chat = dynamic_cast<ChatViewController *>(ScreenRegistry::push(
        root.data(), QStringLiteral("ChatViewController"),
        {{QStringLiteral("chatter"), world.id(QStringLiteral("2001"))}, {QStringLiteral("conversationType"), 0}}, false));
    ASSERT_NE(chat, nullptr);
    drainEvents();

    // Only rows on screen have a cell to tap. The search goes through all of them and keeps the
    // last text bubble; rows without a message cell fail the cast and are passed over.
    IMChatTextBubbleView *bubble = nullptr;
    for (const IndexPath &path : chat->tableView()->indexPathsForVisibleRows())
        if (auto *cell = dynamic_cast<IMChatViewCell *>(chat->tableView()->cellForRow(path)))
            if (auto *text = dynamic_cast<IMChatTextBubbleView *>(cell->bubbleView()))
                bubble = text;
    ASSERT_NE(bubble, nullptr);
    // The click lands on the first character of the text, not just somewhere in the bubble's
    // frame.
    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, pointOfCharacter(*bubble, 0));
    drainEvents();

    auto *verify = dynamic_cast<KIVVerifyUserCompanyViewController *>(nav->topViewController());
    ASSERT_NE(verify, nullptr) << "the invitation opened a placeholder";
    EXPECT_EQ(verify->type(), 1);
    EXPECT_EQ(verify->operationFlag(), 1);
    // The title, field and button are read only after the button exists; type and operationFlag
    // are checked before that wait.
    ASSERT_TRUE(waitUntil([&] { return verify->actionBtn() != nullptr; }));
    EXPECT_EQ(verify->title(), QStringLiteral("变更企业"));
    EXPECT_EQ(verify->textField()->text(), QStringLiteral("A公司"));
    EXPECT_EQ(verify->actionBtn()->text(), QStringLiteral("申请加入企业"));
}
