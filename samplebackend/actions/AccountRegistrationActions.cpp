// Registration and password recovery by SMS code, and the password change. No message
// is really sent: the code comes from the back end's configuration.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

#include "core/util/CredentialCipher.h"

#include <QJsonObject>

#include <variant>

namespace {
// The wait limits how soon a new code may replace the last one (60 s); the lifetime limits how
// long a code can be confirmed (10 minutes).
constexpr qint64 kResendWaitMs = 60 * 1000;
constexpr qint64 kCodeLifetimeMs = 10 * 60 * 1000;

enum Codes {
    kCodeAlreadySent = 106001,
    kBadPhone = 106002,
    kAlreadyRegistered = 106003,
    kNotRegistered = 106004,
    kNoCodeSent = 106005,
    kWrongCode = 106006,
    kBadForm = 106007,
    kWrongPassword = 101002,
};

// A missing or undecipherable field becomes an empty string. Callers rely on that: an empty phone
// number is refused, and an empty code never equals phone number plus code.
QString decrypted(const BackendRequest &request, const QString &field)
{
    return CredentialCipher::decrypt(request.field(field)).value_or(QString());
}

// The codes sent, by phone number: {"code", "sentAt", "opt", "checked"}.
QJsonObject &sentCodes(SampleBackend &backend)
{
    return backend.areaState(QStringLiteral("smsCodes"));
}

// Call this after the account holds its new password, since the IM password is enciphered from the
// stored login name and password.
void tellIm(const SampleBackend &backend, const SampleBackend::Account &account, bool created)
{
    backend.imAccountChanged(QString::number(account.id), CredentialCipher::encrypt(account.loginname + account.password),
                             created);
}

// Stores a new code for the phone number. Purpose 1 (registration) needs a number without an
// account, purpose 3 (recovery) one with an account.
BackendReply sendCode(SampleBackend &backend, const QString &phone, int opt)
{
    const bool known = backend.findAccountByLoginname(phone) != nullptr;
    if (opt == 1 && known)
        return BackendReply::error(kAlreadyRegistered, QStringLiteral("该手机号已注册"));
    if (opt == 3 && !known)
        return BackendReply::error(kNotRegistered, QStringLiteral("该手机号尚未注册"));
    QJsonObject &codes = sentCodes(backend);
    const qint64 now = backend.nowMs();
    const QJsonObject previous = codes.value(phone).toObject();
    // For a number with no earlier code the fallback makes waited exactly kResendWaitMs, which
    // passes the test below, so the first request is never held back.
    const qint64 waited = now - previous.value(QStringLiteral("sentAt")).toInteger(now - kResendWaitMs);
    if (waited < kResendWaitMs) {
        // Rounds up to whole seconds: after 58500 ms, 1500 ms are left and (1500 + 999) / 1000
        // gives 2. The client is thus never told 0 while it still has to wait.
        const qint64 left = (kResendWaitMs - waited + 999) / 1000;
        BackendReply reply = BackendReply::error(kCodeAlreadySent, QStringLiteral("验证码已发送"));
        reply.data = left;
        return reply;
    }
    // Overwrites the earlier entry, so a resent code has to be confirmed again and its lifetime
    // starts over.
    codes.insert(phone, QJsonObject{{QStringLiteral("code"), backend.smsCode()},
                                    {QStringLiteral("sentAt"), now},
                                    {QStringLiteral("opt"), opt},
                                    {QStringLiteral("checked"), false}});
    return BackendReply::ok();
}

// One action for two steps, chosen by p.opt: 1 and 3 send a code, 2 confirms it. Confirming only
// marks the entry as checked; registerAccount or resetPassword uses it up later.
BackendReply vcode(SampleBackend &backend, const BackendRequest &request)
{
    const int opt = int(request.intField(QStringLiteral("p.opt")));
    const QString phone = decrypted(request, QStringLiteral("p.str1"));
    if (phone.isEmpty())
        return BackendReply::error(kBadPhone, QStringLiteral("手机号码不正确"));
    if (opt == 1 || opt == 3)
        return sendCode(backend, phone, opt);
    if (opt != 2)
        return BackendReply::error(kBadForm, QStringLiteral("参数错误"));
    QJsonObject &codes = sentCodes(backend);
    QJsonObject sent = codes.value(phone).toObject();
    if (sent.isEmpty() || backend.nowMs() - sent.value(QStringLiteral("sentAt")).toInteger() > kCodeLifetimeMs)
        return BackendReply::error(kNoCodeSent, QStringLiteral("请先获取验证码"));
    // The client sends the phone number and the code joined and enciphered. A wrong code leaves
    // the entry as it was, so another try is possible.
    if (decrypted(request, QStringLiteral("p.str2")) != phone + sent.value(QStringLiteral("code")).toString())
        return BackendReply::error(kWrongCode, QStringLiteral("验证码错误"));
    // sent is a copy of the stored object, so the mark takes effect only through the insert that
    // follows.
    sent.insert(QStringLiteral("checked"), true);
    codes.insert(phone, sent);
    return BackendReply::ok();
}

// The checked code of the form's phone number, used up by this request; the phone number
// or an error reply.
std::variant<QString, BackendReply> takeCheckedPhone(SampleBackend &backend, const BackendRequest &request, int opt)
{
    const QString phone = decrypted(request, QStringLiteral("p.user.loginname"));
    QJsonObject &codes = sentCodes(backend);
    const QJsonObject sent = codes.value(phone).toObject();
    // The purpose must match the one the code was sent for, so a registration code can't reset a
    // password. A number with no entry fails here too, because a missing "checked" reads as false.
    if (phone.isEmpty() || !sent.value(QStringLiteral("checked")).toBool()
        || sent.value(QStringLiteral("opt")).toInt() != opt
        || decrypted(request, QStringLiteral("p.str")) != phone + sent.value(QStringLiteral("code")).toString())
        return BackendReply::error(kNoCodeSent, QStringLiteral("请先验证手机号码"));
    // Tested before the code is removed, so a form without a password can be sent again with the
    // same code.
    if (request.field(QStringLiteral("p.user.password")).isEmpty())
        return BackendReply::error(kBadForm, QStringLiteral("密码不能为空"));
    codes.remove(phone);
    return phone;
}

BackendReply registerAccount(SampleBackend &backend, const BackendRequest &request)
{
    if (request.intField(QStringLiteral("p.int1")) != 1)
        return BackendReply::error(kBadForm, QStringLiteral("参数错误"));
    const QString realname = request.field(QStringLiteral("p.user.realname"));
    // The name is checked before takeCheckedPhone for the same reason: a form refused here must
    // not use up the code.
    if (realname.isEmpty())
        return BackendReply::error(kBadForm, QStringLiteral("姓名不能为空"));
    auto phone = takeCheckedPhone(backend, request, 1);
    if (auto *error = std::get_if<BackendReply>(&phone))
        return *error;
    const QString loginname = std::get<QString>(phone);
    // An account may have been made since the code was sent, so the number is looked up again
    // before adding one.
    if (backend.findAccountByLoginname(loginname))
        return BackendReply::error(kAlreadyRegistered, QStringLiteral("该手机号已注册"));
    const SampleBackend::Account &account =
        backend.addAccount(loginname, request.field(QStringLiteral("p.user.password")), realname);
    tellIm(backend, account, true);
    return BackendReply::ok();
}

BackendReply resetPassword(SampleBackend &backend, const BackendRequest &request)
{
    // p.int1 is 2 for a recovery, while the code it needs was sent with purpose 3. The two
    // numberings are separate.
    if (request.intField(QStringLiteral("p.int1")) != 2)
        return BackendReply::error(kBadForm, QStringLiteral("参数错误"));
    auto phone = takeCheckedPhone(backend, request, 3);
    if (auto *error = std::get_if<BackendReply>(&phone))
        return *error;
    SampleBackend::Account *account = backend.findAccountByLoginname(std::get<QString>(phone));
    if (!account)
        return BackendReply::error(kNotRegistered, QStringLiteral("该手机号尚未注册"));
    account->password = request.field(QStringLiteral("p.user.password"));
    tellIm(backend, *account, false);
    return BackendReply::ok();
}

// Changes the password of the logged-in user. Both passwords are taken as plain form fields, not
// deciphered as the phone number is, and nothing is stored unless the old one matches and the new
// one isn't empty.
BackendReply updatePassword(SampleBackend &backend, const BackendRequest &request)
{
    SampleBackend::Account *account = backend.findAccount(*request.userId);
    if (!account)
        return BackendReply::error(kLoginExpiredCode, QStringLiteral("登录已过期"));
    if (account->password != request.field(QStringLiteral("p.str1")))
        return BackendReply::error(kWrongPassword, QStringLiteral("原密码错误"));
    const QString next = request.field(QStringLiteral("p.str2"));
    if (next.isEmpty())
        return BackendReply::error(kBadForm, QStringLiteral("新密码不能为空"));
    account->password = next;
    tellIm(backend, *account, false);
    return BackendReply::ok();
}
} // namespace

void registerAccountRegistrationActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/auth//vcode"), false, vcode);
    backend.registerAction(QStringLiteral("/auth/reg"), false, registerAccount);
    backend.registerAction(QStringLiteral("/auth//pwd"), false, resetPassword);
    backend.registerAction(QStringLiteral("/app/updatePwd"), true, updatePassword);
}
