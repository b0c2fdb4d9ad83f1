// Login and logout.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

#include "core/util/CredentialCipher.h"

namespace {
// Checks a login sent as two enciphered fields: p.str1 is the login name, p.str2 the same name
// with the password joined on. With "ann" and "annpw1" the prefix test passes and mid(3) leaves
// "pw1" to compare. A field that can't be deciphered, an unknown name and a wrong password all get
// the same reply.
BackendReply verify(SampleBackend &backend, const BackendRequest &request)
{
    const auto name = CredentialCipher::decrypt(request.field(QStringLiteral("p.str1")));
    const auto nameAndPassword = CredentialCipher::decrypt(request.field(QStringLiteral("p.str2")));
    if (!name || !nameAndPassword || name->isEmpty() || !nameAndPassword->startsWith(*name))
        return BackendReply::error(101001, QStringLiteral("用户名或密码错误"));
    SampleBackend::Account *account = backend.findAccountByLoginname(*name);
    if (!account || account->password != nameAndPassword->mid(name->size()))
        return BackendReply::error(101001, QStringLiteral("用户名或密码错误"));
    BackendReply reply = BackendReply::ok(account->profile());
    reply.headers.append({QStringLiteral("Set-Cookie"), backend.openSession(account->id) + QStringLiteral(" Path=/; HttpOnly")});
    return reply;
}

BackendReply logout(SampleBackend &backend, const BackendRequest &request)
{
    QString cookie = request.headers.value(QStringLiteral("cookie"));
    backend.closeSession(cookie);
    return BackendReply::ok();
}
} // namespace

void registerAccountActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/auth/verify"), false, verify);
    // Both spellings of the path are answered by the same handler, so a change to verify changes
    // both.
    backend.registerAction(QStringLiteral("/auth/vertify"), false, verify);
    backend.registerAction(QStringLiteral("/app/logout"), true, logout);
}
