// The sample back end's registration rules: codes by SMS configuration, the wait before a
// new code, codes used once, and the password change.
#include "core/net/HttpUtil.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/CredentialCipher.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"
#include "tests/samplebackend/SampleBackendFixture.h"

#include <gtest/gtest.h>

// Time and hook calls are held in two members, so a test moves the clock through `now` and reads
// the account changes from `imChanges`.
class SampleBackendRegistrationTest : public SampleBackendFixture
{
protected:
    void SetUp() override
    {
        SampleBackendFixture::SetUp();
        // The clock reads `now` at each call, so adding to it passes time without sleeping.
        backend.setClock([this] { return now; });
        // Each call leaves one text, user:password:created. The password arrives encrypted and is
        // decrypted here so that tests can compare it.
        backend.setImAccountHook([this](const QString &user, const QString &password, bool created) {
            imChanges << QStringLiteral("%1:%2:%3").arg(user, *CredentialCipher::decrypt(password)).arg(created);
        });
    }

    QJsonObject vcode(int opt, const QString &phone, const QString &code = {})
    {
        HttpParams params{{QStringLiteral("p.opt"), QString::number(opt)},
                          {QStringLiteral("p.str1"), CredentialCipher::encrypt(phone)}};
        // Option 2 checks a code: the phone and the code are joined first and encrypted as one
        // text.
        if (opt == 2)
            params.insert(QStringLiteral("p.str2"), CredentialCipher::encrypt(phone + code));
        return call("getVcode", params);
    }

    QJsonObject reg(const QString &phone, const QString &code)
    {
        return call("accountRegister",
                    {{QStringLiteral("p.str"), CredentialCipher::encrypt(phone + code)},
                     {QStringLiteral("p.user.realname"), QStringLiteral("赵六")},
                     {QStringLiteral("p.user.loginname"), CredentialCipher::encrypt(phone)},
                     {QStringLiteral("p.user.password"), QStringLiteral("pw")},
                     {QStringLiteral("p.int1"), 1}});
    }

    // Milliseconds; the waits that replies report are in seconds.
    qint64 now = 1700000000000;
    QStringList imChanges;
};

TEST_F(SampleBackendRegistrationTest, CodeFlowAndResendWait)
{
    const QString phone = QStringLiteral("13600000000");
    backend.setSmsCode(QStringLiteral("778899"));
    EXPECT_EQ(replyCode(reg(phone, QStringLiteral("778899"))), 106005); // no code checked
    EXPECT_EQ(replyCode(vcode(1, phone)), 0);
    now += 20000;
    // 20,000 ms of the 60-second wait are gone, so the refusal carries the 40 seconds left.
    const QJsonObject again = vcode(1, phone);
    EXPECT_EQ(replyCode(again), kReplyCodeCodeAlreadySent);
    EXPECT_EQ(again.value(QStringLiteral("data")).toInt(), 40);
    // A wrong code does not use up the right one, which passes on the next line.
    EXPECT_EQ(replyCode(vcode(2, phone, QStringLiteral("123456"))), 106006);
    EXPECT_EQ(replyCode(vcode(2, phone, QStringLiteral("778899"))), 0);
    EXPECT_EQ(replyCode(reg(phone, QStringLiteral("778899"))), 0);
    ASSERT_NE(backend.findAccountByLoginname(phone), nullptr);
    const QString id = QString::number(backend.findAccountByLoginname(phone)->id);
    // The list holds exactly one entry, so the refused registration above called no hook. The
    // password arrives as the phone followed by "pw", and the final 1 marks a new account.
    EXPECT_EQ(imChanges, QStringList{id + QStringLiteral(":") + phone + QStringLiteral("pw:1")});
    // The code is used up; the number is taken.
    EXPECT_EQ(replyCode(reg(phone, QStringLiteral("778899"))), 106005);
    now += 60000;
    // 80 seconds have passed since the code was sent, so the refusal comes from the taken number
    // and not from the wait.
    EXPECT_EQ(replyCode(vcode(1, phone)), 106003);
    // Option 3 is refused for a number without an account, the reverse of option 1.
    EXPECT_EQ(replyCode(vcode(3, QStringLiteral("13600000001"))), 106004);
}
