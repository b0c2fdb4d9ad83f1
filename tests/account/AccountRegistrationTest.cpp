// Registration and password recovery by phone and SMS code, end to end against the sample
// back end and the embedded IM service.
#include "AccountFixture.h"

#include "core/store/SyncTimeStamps.h"
#include "core/util/AppConfig.h"
#include "platform/widgets/PlaceholderViewController.h"
#include <QTest>
#include "samplebackend/actions/AccountSampleState.h"
#include "shell/account/AccountLogin.h"
#include "shell/account/KIVRegisterViewController.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"

namespace {
// The doubled slash belongs to the path under which these requests are looked up and counted, so
// it must not be tidied up to a single one.
const QString kVcode = QStringLiteral("/auth//vcode");
} // namespace

// The three helpers follow the user's path: openVerify shows the phone form, tapGetCode asks for a
// code, and checkCode submits one and hands back the form for the password. Registration and
// recovery share this path and differ in the flag, 1 or 3. The sample back end accepts 123456 once
// a code has been asked for.
class AccountRegistrationTest : public AccountFixture
{
protected:
    // The flag is set before the push, since title and requests depend on it. An empty phone is
    // allowed and serves the tests of the form's own checks.
    KIVVerifyPhoneNumberViewController *openVerify(int flag, const QString &phone)
    {
        auto *verify = new KIVVerifyPhoneNumberViewController;
        verify->setOperationFlag(flag);
        push(verify);
        verify->telField()->setText(phone);
        return verify;
    }

    // The count is read before the tap, so the helper also works a second time in one test. A
    // recorded request is not yet an answered one: the second wait ends when the countdown has
    // disabled the control or an alert has come. Old alerts must be cleared by the caller, or that
    // wait ends at once.
    void tapGetCode(KIVVerifyPhoneNumberViewController *verify)
    {
        const int before = backend.requestCount(kVcode);
        verify->getCodeBtnClicked();
        ASSERT_TRUE(waitForRequest(kVcode, before + 1));
        ASSERT_TRUE(waitUntil([&] { return !verify->getCodeBtn()->isEnabled() || !alerts->shown().empty(); }));
    }

    // Returns the password form, or null if the check was refused and another screen is still on
    // top. An alert ends the wait as well, so one left over from an earlier step would cut it
    // short.
    KIVRegisterViewController *checkCode(KIVVerifyPhoneNumberViewController *verify, const QString &code)
    {
        verify->codeField()->setText(code);
        verify->nextButton()->click();
        waitUntil([&] { return dynamic_cast<KIVRegisterViewController *>(nav->topViewController()) || !alerts->shown().empty(); });
        drainEvents();
        return dynamic_cast<KIVRegisterViewController *>(nav->topViewController());
    }
};

TEST_F(AccountRegistrationTest, RegistersByPhoneAndCodeThenLogsInTwice)
{
    const QString phone = QStringLiteral("13700000000");
    auto *verify = openVerify(1, phone);
    EXPECT_EQ(verify->title(), QStringLiteral("注册"));
    tapGetCode(verify);
    const auto sent = backend.requests(kVcode).last();
    EXPECT_EQ(sent.fields.value(QStringLiteral("p.opt")), QStringLiteral("1"));
    EXPECT_EQ(CredentialCipher::decrypt(sent.fields.value(QStringLiteral("p.str1"))), phone);

    KIVRegisterViewController *form = checkCode(verify, QStringLiteral("123456"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->decryptPhoneNum(), phone);
    // The code is handed on together with the phone number, enciphered as one text: 13700000000
    // and 123456 give 13700000000123456.
    EXPECT_EQ(CredentialCipher::decrypt(form->encryptCode()), phone + QStringLiteral("123456"));
    EXPECT_EQ(form->title(), QStringLiteral("设置姓名与密码"));
    EXPECT_EQ(form->finishButton()->text(), QStringLiteral("立即注册"));

    form->loginNameTF()->setText(QStringLiteral("王五"));
    form->passwordTF()->setText(QStringLiteral("a"));
    form->finishButton()->click();
    // The login follows the registration without another tap. The flag is awaited because several
    // requests and the IM login lie between the click and the end.
    ASSERT_TRUE(waitUntil([&] { return loginFlag() == 1; })) << alerts->messages().join(QLatin1Char('|')).toStdString();
    drainEvents();

    const auto reg = backend.requests(QStringLiteral("/auth/reg"));
    ASSERT_EQ(reg.size(), 1);
    EXPECT_EQ(reg[0].fields.value(QStringLiteral("p.user.password")), QStringLiteral("a")); // one character, unchanged
    EXPECT_EQ(reg[0].fields.value(QStringLiteral("p.int1")), QStringLiteral("1"));
    EXPECT_EQ(reg[0].fields.value(QStringLiteral("p.user.realname")), QStringLiteral("王五"));

    // The back end assigns the id, so it is looked up by login name and then used to check what
    // the IM service and the client know.
    const SampleBackend::Account *account = backend.findAccountByLoginname(phone);
    ASSERT_NE(account, nullptr);
    const QString userId = QString::number(account->id);
    // Back end first, then the IM service with the id and the enciphered pair.
    EXPECT_EQ(app->loginInfo().value(QStringLiteral("username")).toString(), userId);
    EXPECT_TRUE(world.service->hasUser(userId));
    EXPECT_EQ(loginStates, QList<bool>{true});
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserId), userId);
    EXPECT_EQ(CredentialCipher::decrypt(secure(SessionKeys::kLoginUserName)), phone);
    // The stored password is not the bare one: the phone number is put in front before
    // enciphering, so the password a is kept as 13700000000a.
    EXPECT_EQ(CredentialCipher::decrypt(secure(SessionKeys::kLoginUserPassword)), phone + QStringLiteral("a"));
    EXPECT_TRUE(secure(SessionKeys::kCookie).startsWith(QStringLiteral("JSESSIONID=")));
    // A new account has no role: the registration login leaves no value at all.
    EXPECT_FALSE(UserDefaults::standard().contains(SessionKeys::kLoginUserEEType));
    EXPECT_EQ(AccountLogin::lastLoginUsername(), phone);
    EXPECT_EQ(baasClient().currentUser(), userId);
    EXPECT_EQ(refreshed, QList<ViewController *>{root.data()});
    EXPECT_EQ(nav->topViewController(), root.data());
    EXPECT_TRUE(alerts->shown().empty());

    // Quit and start again: the IM client logs in by itself, and the back-end login runs
    // again with the stored texts.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    // With the old session gone, the single session counted at the end can only come from the
    // repeated login.
    backend.expireAllSessions();
    // A fresh client takes the place of a restarted program, while the stored defaults and
    // credentials stay as they were. From here on the checks use this client and not the one from
    // before.
    LocalImClient &relaunched = installClient();
    relaunched.registerSdk(QStringLiteral("key"), QStringLiteral("cert"), {});
    ASSERT_TRUE(waitUntil([&] { return relaunched.isLoggedIn(); }));
    // The stored texts are passed on still enciphered, just as the first login left them.
    KIVAccountUtilBsn::sharedAccountUtilBsn().keepLoginWithUsername(secure(SessionKeys::kLoginUserName),
                                                                   secure(SessionKeys::kLoginUserPassword));
    ASSERT_TRUE(waitUntil([&] { return loginFlag() == 1; }));
    EXPECT_EQ(backend.sessionCount(), 1);
    EXPECT_EQ(relaunched.loginInfo().value(QStringLiteral("username")).toString(), userId);
}

TEST_F(AccountRegistrationTest, RecoveryResetsThePasswordOnBothSidesAndLogsIn)
{
    const QString phone = QStringLiteral("13900000000");
    auto *verify = openVerify(3, phone);
    EXPECT_EQ(verify->title(), QStringLiteral("找回密码"));
    tapGetCode(verify);
    EXPECT_EQ(backend.requests(kVcode).last().fields.value(QStringLiteral("p.opt")), QStringLiteral("3"));
    KIVRegisterViewController *form = checkCode(verify, QStringLiteral("123456"));
    ASSERT_NE(form, nullptr);
    // Recovery asks for no name, so that field is not created at all. Code shared with
    // registration has to cope with the null pointer.
    EXPECT_EQ(form->loginNameTF(), nullptr);
    EXPECT_EQ(form->finishButton()->text(), QStringLiteral("登 录"));
    form->passwordTF()->setText(QStringLiteral("fresh1"));
    form->finishButton()->click();
    ASSERT_TRUE(waitUntil([&] { return loginFlag() == 1; })) << alerts->messages().join(QLatin1Char('|')).toStdString();

    const auto reset = backend.requests(QStringLiteral("/auth//pwd"));
    ASSERT_EQ(reset.size(), 1);
    // The form is the same as for registration, but the name goes out empty and p.int1 is 2 where
    // registration sends 1.
    EXPECT_EQ(reset[0].fields.value(QStringLiteral("p.user.realname")), QString());
    EXPECT_EQ(reset[0].fields.value(QStringLiteral("p.int1")), QStringLiteral("2"));
    EXPECT_EQ(backend.findAccountByLoginname(phone)->password, QStringLiteral("fresh1"));
    // The id 1025 shows that the IM service has accepted the new password too. Had only the back
    // end been changed, the second half of the login would have failed.
    EXPECT_EQ(app->loginInfo().value(QStringLiteral("username")).toString(), QStringLiteral("1025"));
    EXPECT_EQ(nav->topViewController(), root.data());
}

TEST_F(AccountRegistrationTest, EmptyFieldsSendNothing)
{
    auto *verify = openVerify(1, QString());
    verify->getCodeBtnClicked();
    verify->nextStep();
    drainEvents();
    // Each button has its own check and text: asking for a code needs the phone number, going on
    // needs the number and the code.
    EXPECT_EQ(alerts->messages(), (QStringList{QStringLiteral("手机号码不能为空"), QStringLiteral("手机号码和验证码不能为空")}));

    // The form is opened directly, without a verified phone, to test it alone. The name stays
    // empty while the password is filled in.
    auto *form = new KIVRegisterViewController;
    form->setOperationFlag(1);
    push(form);
    form->passwordTF()->setText(QStringLiteral("secret"));
    form->finishBtnClicked();
    // The return key is a second way to finish, so its signal is emitted too and must pass the
    // same check as the button.
    emit form->passwordTF()->returnPressed();
    drainEvents();
    // One sum covers both screens: any request for a code or a registration makes it differ from
    // zero.
    EXPECT_EQ(backend.requestCount(kVcode) + backend.requestCount(QStringLiteral("/auth/reg")), 0);
}

// A code-sending reply that arrives after "下一步" was pressed is still read as a sending
// reply: it starts the countdown and never opens the next step.
TEST_F(AccountRegistrationTest, LateSendReplyIsNotReadAsCheck)
{
    auto *verify = openVerify(1, QStringLiteral("13700000001"));
    verify->codeField()->setText(QStringLiteral("000000"));
    // Both calls are made without returning to the event loop, so neither reply can have been read
    // when the second request is made. Each reply has to be matched to its own request, not to the
    // button pressed last.
    verify->getCodeBtnClicked();
    verify->nextStep(); // sent before the first reply is read
    ASSERT_TRUE(waitForRequest(kVcode, 2));
    // Both outcomes are awaited, the alert from the failed check and the disabled control from the
    // sending reply, because they may come in either order.
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty() && !verify->getCodeBtn()->isEnabled(); }));
    drainEvents();
    // The back end may take the two in either order: the check fails either way.
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_TRUE(QStringList({QStringLiteral("验证码错误"), QStringLiteral("请先获取验证码")}).contains(alerts->messages().first()));
    EXPECT_EQ(verify->getCodeBtn()->text(), QStringLiteral("59秒后重新获取"));
    EXPECT_EQ(nav->topViewController(), verify);
}

TEST_F(AccountRegistrationTest, CountdownRunsOnTheTimerSource)
{
    // Two clocks run here independently: this one tells the back end when a code was sent, while
    // timers drives the countdown on the screen. Advancing one leaves the other where it is.
    qint64 backendNow = 1700000000000;
    backend.setClock([&backendNow] { return backendNow; });
    auto *verify = openVerify(1, QStringLiteral("13700000002"));
    tapGetCode(verify);
    QLabel *control = verify->getCodeBtn();
    EXPECT_EQ(control->text(), QStringLiteral("59秒后重新获取"));
    timers->advance(1000);
    EXPECT_EQ(control->text(), QStringLiteral("58秒后重新获取"));
    verify->getCodeBtnClicked(); // no taps while counting
    drainEvents();
    EXPECT_EQ(backend.requestCount(kVcode), 1);
    // 58 less 57 leaves 1, shown with two digits. One more second ends the countdown, and the
    // first text returns instead of 00.
    timers->advance(57000);
    EXPECT_EQ(control->text(), QStringLiteral("01秒后重新获取"));
    timers->advance(1000);
    EXPECT_EQ(control->text(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(control->isEnabled());

    // The back end still waits 5 s: 106001 carries the seconds left.
    backendNow += 55000;
    tapGetCode(verify);
    // The countdown starts from the seconds in the reply and not from 59. The refusal is taken as
    // information for the countdown, so no alert may appear.
    EXPECT_EQ(control->text(), QStringLiteral("05秒后重新获取"));
    timers->advance(5000);
    EXPECT_EQ(control->text(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(AccountRegistrationTest, CodeCheckErrorsComeFromTheBackEnd)
{
    auto *verify = openVerify(1, QStringLiteral("13800000000")); // registered already
    verify->getCodeBtnClicked();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("该手机号已注册")});
    // A refused request must not start the countdown, so the user can correct the number and try
    // again at once.
    EXPECT_TRUE(verify->getCodeBtn()->isEnabled());

    // checkCode stops waiting as soon as there is an alert, so the old one has to go before it is
    // called.
    alerts->clear();
    verify->telField()->setText(QStringLiteral("13700000003"));
    EXPECT_EQ(checkCode(verify, QStringLiteral("123456")), nullptr); // no code was sent
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("请先获取验证码")});
}

// The sign-up form's terms line is plain text; a tap on the terms' title opens them.
TEST_F(AccountRegistrationTest, TappingTheTermsOpensThem)
{
    auto *verify = openVerify(1, QStringLiteral("13700000001"));
    tapGetCode(verify);
    KIVRegisterViewController *form = checkCode(verify, QStringLiteral("123456"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->termsLabel()->textFormat(), Qt::PlainText);
    // The title is a button of its own, found by its object name. The label around it is plain
    // text and has no link to follow.
    auto *terms = form->findChild<QPushButton *>(QStringLiteral("termsButton"));
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->text(), QStringLiteral("《朗汇服务条款》"));
    QTest::mouseClick(terms, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != form; }));
    // This program has no web pages: the browser's stand-in carries what it was opened with.
    auto *opened = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    // The local variable hides the fixture's list of the same name, so this looks at the screen on
    // the stack and not at the recorded ones.
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->screenName(), QStringLiteral("webView"));
    // The address is put together from the configured base, so the test holds for whichever server
    // is set.
    EXPECT_EQ(opened->property(QStringLiteral("url")).toString(), QStringLiteral("%1/p/terms.html").arg(AppConfig::baseUrl()));
}
