#include "core/net/LoginUser.h"

#include <limits>

#include "core/net/SessionKeys.h"
#include "platform/UserDefaults.h"

int LoginUser::loginUserId()
{
    const qint64 id = UserDefaults::standard().integerForKey(SessionKeys::kLoginUserId);
    if (id <= 0 || id > std::numeric_limits<int>::max())
        return 0;
    return int(id);
}

bool LoginUser::isLoginUser(int userId)
{
    const int own = loginUserId();
    return own > 0 && userId > 0 && own == userId;
}
