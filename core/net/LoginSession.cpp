#include "core/net/LoginSession.h"

#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"

#include <QJsonValue>

namespace {
void setOrRemove(const QString &key, const QJsonValue &value)
{
    auto &defaults = UserDefaults::standard();
    if (value.isString())
        defaults.setValue(key, value.toString());
    else
        defaults.removeObjectForKey(key);
}

void setOrRemoveSecure(const QString &key, const QString &value)
{
    auto &store = SecureStore::shared();
    if (value.isEmpty())
        store.remove(key);
    else
        store.setValue(key, value);
}

qint64 idOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toLongLong();
    return value.toInteger();
}
} // namespace

void LoginSession::storeRelogin(const QJsonObject &reply, const QString &username, const QString &password,
                                const QString &cookie)
{
    const QJsonObject user = reply.value(QStringLiteral("data")).toObject();
    auto &defaults = UserDefaults::standard();
    defaults.setValue(SessionKeys::kLoginUserId, QString::number(static_cast<qint32>(idOf(user.value(QStringLiteral("id"))))));
    setOrRemove(SessionKeys::kLoginUserRealName, user.value(QStringLiteral("realname")));
    setOrRemove(SessionKeys::kLoginUserAvatar, user.value(QStringLiteral("avatar")));
    setOrRemoveSecure(SessionKeys::kLoginUserName, username);
    setOrRemoveSecure(SessionKeys::kLoginUserPassword, password);
    setOrRemoveSecure(SessionKeys::kCookie, cookie);
    const QJsonObject enterprise = user.value(QStringLiteral("enterprise")).toObject();
    defaults.setValue(SessionKeys::kLoginUserEnterpriseId,
                      QString::number(static_cast<qint32>(idOf(enterprise.value(QStringLiteral("id"))))));
    const QJsonValue eetype = user.value(QStringLiteral("eetype"));
    defaults.setValue(SessionKeys::kLoginUserEEType, eetype.isString() ? eetype.toString() : QString());
    defaults.synchronize();
}
