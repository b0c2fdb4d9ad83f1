/*
 * Reads the stored user id afresh on each call and compares other ids with it.
 */
#include "core/net/LoginUser.h"

#include "core/net/SessionKeys.h"
#include "platform/UserDefaults.h"

qint64 LoginUser::id()
{
    return UserDefaults::standard().value(SessionKeys::kLoginUserId).toLongLong();
}

bool LoginUser::isLoginUser(qint64 userId)
{
    const qint64 own = id();
    // Without the tests above 0, an id of 0 would match while nobody is logged in.
    return own > 0 && userId > 0 && own == userId;
}
