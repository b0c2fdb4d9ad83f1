/*
 * Writes the values of a fresh login to two places: profile values go to the user defaults, the
 * credential texts and the cookie to the secure store. An absent optional value clears its key, so
 * the previous user's value does not stay under the new user's id.
 */
#include "core/net/LoginSession.h"

#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"

namespace {
// Only a null text removes the key; an empty text that is not null is stored as it is.
void setOrRemove(const QString &key, const QString &value)
{
    auto &defaults = UserDefaults::standard();
    if (value.isNull())
        defaults.removeObjectForKey(key);
    else
        defaults.setValue(key, value);
}

// Here an empty text counts as absent too, unlike in setOrRemove, so no empty credential or cookie
// is kept.
void setOrRemoveSecure(const QString &key, const QString &value)
{
    auto &store = SecureStore::shared();
    if (value.isEmpty())
        store.remove(key);
    else
        store.setValue(key, value);
}
} // namespace

void LoginSession::store(const LoginUserInfo &user, const QString &username, const QString &password,
                         const QString &cookie)
{
    auto &defaults = UserDefaults::standard();
    defaults.setValue(SessionKeys::kLoginUserId, QString::number(user.lId));
    setOrRemove(SessionKeys::kLoginUserRealName, user.realname);
    setOrRemove(SessionKeys::kLoginUserAvatar, user.avatar);
    setOrRemoveSecure(SessionKeys::kLoginUserName, username);
    setOrRemoveSecure(SessionKeys::kLoginUserPassword, password);
    setOrRemoveSecure(SessionKeys::kCookie, cookie);
    defaults.setValue(SessionKeys::kLoginUserEnterpriseId, QString::number(user.enterprise ? user.enterprise->lId : 0));
    defaults.setValue(SessionKeys::kLoginUserEEType, user.eetype.isNull() ? QString() : user.eetype);
    defaults.synchronize();
}
