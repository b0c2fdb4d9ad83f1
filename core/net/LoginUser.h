#pragma once

#include <QString>

// The logged-in user as the session keys name it.
namespace LoginUser {
// "loginUserId" as an integer; 0 when nobody is logged in.
qint64 id();
// Whether the id is the logged-in user's: both above 0 and equal.
bool isLoginUser(qint64 userId);
} // namespace LoginUser
