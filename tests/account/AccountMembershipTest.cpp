// Enterprise membership states, the relations hub, the version check and the service page.
#include "AccountFixture.h"

#include "platform/widgets/TableView.h"
#include "samplebackend/actions/AccountSampleState.h"
#include "shell/account/KIVMyRelationsViewController.h"
#include "shell/account/KIVSettingsViewController.h"
#include "shell/account/KIVUserServiceViewController.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"
#include "shell/account/KIVVerifyUserCompanyViewController.h"

// Drives the enterprise membership screen through its states against the sample back end, and
// checks the screens that lead to it or stand beside it in the account area. A membership test
// opens the screen with open, which waits for the first state to be laid out, then uses tap to
// press its button and wait for the next layout. lastJoin then tells what was really sent. Screens
// belonging to other areas are not shown: the fixture records their names and parameters in
// opened, and web addresses in openedUrls.
class AccountMembershipTest : public AccountFixture
{
protected:
    // The flag and the name are set before the push, so the screen has them when it loads. The
    // button exists only once the back end has reported the state. A timeout is not reported here:
    // actionBtn() is then still null for the caller.
    KIVVerifyUserCompanyViewController *open(int operationFlag, const QString &companyName)
    {
        auto *screen = new KIVVerifyUserCompanyViewController;
        screen->setOperationFlag(operationFlag);
        screen->setCompanyName(companyName);
        push(screen);
        waitUntil([&] { return screen->actionBtn() != nullptr; });
        return screen;
    }

    // Taps the button and waits for the state the back end reports next.
    void tap(KIVVerifyUserCompanyViewController *screen)
    {
        // Every state is laid out anew, with a new button.
        QPointer<QPushButton> before = screen->actionBtn();
        // The guarded pointer turns null when the old button is destroyed, which marks the new
        // layout. Comparing addresses would not do, as a new button may get the address of the old
        // one.
        screen->actionBtn()->click();
        ASSERT_TRUE(waitUntil([&] { return before.isNull(); })) << alerts->messages().join(QLatin1Char('|')).toStdString();
        drainEvents();
    }

    // Gives the field from the most recent join request, or an empty string if there was none, so
    // a missing request fails the comparison in the caller.
    QString lastJoin(const QString &field) const
    {
        for (auto it = backend.requests().crbegin(); it != backend.requests().crend(); ++it)
            if (it->path == QLatin1String("/app/joinOrg"))
                return it->fields.value(field);
        return {};
    }
};

TEST_F(AccountMembershipTest, FaceOfEachState)
{
    // Only 1 and 2 lock the name: a pending application can be withdrawn and a membership can be
    // left. The states -1, 0 and 3 all offer to apply with opt 1. The unknown 7 gets no button
    // text, opt 0 and no note, so nothing can be sent from it.
    const struct
    {
        int status;
        QString button;
        int opt;
        bool editable;
    } cases[] = {
        {-1, QStringLiteral("申请加入企业"), 1, true}, {0, QStringLiteral("申请加入企业"), 1, true},
        {1, QStringLiteral("撤回申请"), 2, false},    {2, QStringLiteral("退出该企业"), 3, false},
        {3, QStringLiteral("申请加入企业"), 1, true}, {7, QString(), 0, true},
    };
    for (const auto &c : cases) {
        const auto face = KIVVerifyUserCompanyViewController::faceForStatus(c.status);
        EXPECT_EQ(face.button, c.button) << c.status;
        EXPECT_EQ(face.opt, c.opt) << c.status;
        EXPECT_EQ(face.editable, c.editable) << c.status;
    }
    EXPECT_TRUE(KIVVerifyUserCompanyViewController::faceForStatus(7).note.isEmpty());
}

TEST_F(AccountMembershipTest, InvitationAppliesThenWithdraws)
{
    ASSERT_TRUE(logIn(QStringLiteral("13900000000"), QStringLiteral("654321")));
    // With flag 1 the given name fills the field, as this user has no enterprise yet.
    auto *screen = open(1, QStringLiteral("A公司"));
    EXPECT_EQ(screen->title(), QStringLiteral("变更企业"));
    EXPECT_EQ(screen->status(), 0);
    EXPECT_EQ(screen->textField()->text(), QStringLiteral("A公司"));
    EXPECT_EQ(screen->label()->text(), QStringLiteral("注: 加入企业后你的小“V”标志将会被点亮"));

    tap(screen);
    // The opt sent is the one belonging to the state before the tap: state 0 sends 1, and the back
    // end then reports state 1.
    EXPECT_EQ(lastJoin(QStringLiteral("p.opt")), QStringLiteral("1"));
    EXPECT_EQ(lastJoin(QStringLiteral("p.str")), QStringLiteral("A公司"));
    EXPECT_EQ(screen->status(), 1);
    EXPECT_EQ(screen->actionBtn()->text(), QStringLiteral("撤回申请"));
    EXPECT_FALSE(screen->textField()->isEnabled());

    // The same invitation again shows the pending enterprise, and the button withdraws.
    auto *again = open(1, QStringLiteral("B公司"));
    // B公司 was passed in, but an application for A公司 is pending, and the pending name wins.
    // Otherwise the button would seem to withdraw an application that does not exist.
    EXPECT_EQ(again->textField()->text(), QStringLiteral("A公司"));
    tap(again);
    EXPECT_EQ(lastJoin(QStringLiteral("p.opt")), QStringLiteral("2"));
    EXPECT_EQ(again->status(), 0);
    EXPECT_EQ(again->actionBtn()->text(), QStringLiteral("申请加入企业"));
}

TEST_F(AccountMembershipTest, MemberLeavesAndReturnedApplicationIsOfferedAgain)
{
    ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
    auto *screen = open(0, QString());
    EXPECT_EQ(screen->status(), 2);
    EXPECT_EQ(screen->textField()->text(), QStringLiteral("上海会展科技有限公司"));
    EXPECT_EQ(screen->actionBtn()->text(), QStringLiteral("退出该企业"));
    tap(screen);
    // The two threes are different things: opt 3 is the request to leave, and status 3 is the
    // state reported afterwards, in which the user may apply again.
    EXPECT_EQ(lastJoin(QStringLiteral("p.opt")), QStringLiteral("3"));
    EXPECT_EQ(screen->status(), 3);
    EXPECT_TRUE(screen->textField()->isEnabled());

    // Typed and sent without closing the keyboard; an empty name is the back end's call.
    screen->textField()->setText(QString());
    alerts->clear();
    // The button is clicked directly because tap waits for a new layout. A refused application is
    // announced by an alert instead.
    screen->actionBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("企业名称不能为空")});

    // The returned state is set directly in the sample back end for user 1024, the one logged in
    // here. The screen opened next has to read it afresh.
    setSampleOrgAuth(backend, 1024, -1, QStringLiteral("退回的企业"));
    auto *returned = open(0, QString());
    EXPECT_EQ(returned->textField()->text(), QStringLiteral("退回的企业"));
    EXPECT_EQ(returned->label()->text(), QStringLiteral("注: 你的申请被退回，请重新提交申请"));
    returned->textField()->setText(QStringLiteral("新企业"));
    tap(returned);
    EXPECT_EQ(lastJoin(QStringLiteral("p.str")), QStringLiteral("新企业"));
    EXPECT_EQ(returned->status(), 1);
}

TEST_F(AccountMembershipTest, RelationsHubOpensItsScreens)
{
    ASSERT_TRUE(logIn(QStringLiteral("13900000000"), QStringLiteral("654321")));
    // The login has stored an enterprise id, so it is removed to reach the case without one. The
    // detail screen is then opened with org_id 0.
    UserDefaults::standard().removeObjectForKey(SessionKeys::kLoginUserEnterpriseId);
    auto *hub = push(new KIVMyRelationsViewController);
    EXPECT_EQ(hub->title(), QStringLiteral("关注和动态"));
    hub->tableView()->tapRow({0, 1});
    hub->tableView()->tapRow({0, 3});
    hub->tableView()->tapRow({1, 1}); // no enterprise stored
    // An assertion, not an expectation, because the entries are read by index below.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].first, QStringLiteral("personFollowedList"));
    EXPECT_EQ(opened[0].second.value(QStringLiteral("operationFlag")).toInt(), 1);
    EXPECT_EQ(opened[1].second.value(QStringLiteral("operationFlag")).toInt(), 5);
    EXPECT_EQ(opened[2].first, QStringLiteral("orgDetail"));
    EXPECT_EQ(opened[2].second.value(QStringLiteral("org_id")).toInt(), 0);

    nav->popToRootViewController(false);
    push(new KIVMyRelationsViewController)->tableView()->tapRow({1, 2});
    drainEvents();
    // The membership screen is part of this area, so it is really pushed and does not appear in
    // opened. The cast gives null if another screen is on top.
    auto *company = dynamic_cast<KIVVerifyUserCompanyViewController *>(nav->topViewController());
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->operationFlag(), 0);
    ASSERT_TRUE(waitUntil([&] { return company->actionBtn() != nullptr; }));
}

TEST_F(AccountMembershipTest, VersionCheckComparesWithBuild25)
{
    ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
    auto *settings = push(new KIVSettingsViewController);
    settings->netRequestGetLastVer();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    // The sample's initial version is not newer than build 25, so the user is told that the
    // program is up to date.
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("目前已经是最新版本"));

    // 26 is greater than 25, so the address is opened at once. The alert count stays at 1, the one
    // from the first check.
    setSampleLastVersion(backend, 26, QStringLiteral("http://example.invalid/app"));
    settings->netRequestGetLastVer();
    ASSERT_TRUE(waitUntil([&] { return !openedUrls.isEmpty(); }));
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid/app"))});
    EXPECT_EQ(alerts->shown().size(), 1u);
}

TEST_F(AccountMembershipTest, ServicePageFollowsTheLoginState)
{
    auto *page = push(new KIVUserServiceViewController);
    // Without a login the page has no table and offers its buttons instead, among them the one for
    // registration.
    EXPECT_EQ(page->tableView(), nullptr);
    QPushButton *reg = nullptr;
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("注册"))
            reg = b;
    ASSERT_NE(reg, nullptr);
    reg->click();
    drainEvents();
    auto *verify = dynamic_cast<KIVVerifyPhoneNumberViewController *>(nav->topViewController());
    ASSERT_NE(verify, nullptr);
    // Flag 1 selects registration; with 3 the same screen would recover a password.
    EXPECT_EQ(verify->operationFlag(), 1);
    nav->popViewController(false);
    drainEvents();

    // Only the flag is raised, without a real login, because the page decides by it. The page is
    // then asked to lay itself out again, and the table must appear.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    page->checkAndSetupSubviews();
    ASSERT_NE(page->tableView(), nullptr);
    page->tableView()->tapRow({0, 1});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, QStringLiteral("bbsRoot"));
}
