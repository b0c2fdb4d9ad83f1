#pragma once

#include <QString>

// The logged-in user as the session keys name it: the one place that decides whether an id
// is the user's own (a branch with a helper of its own switches to this one).
namespace LoginUser {
// "loginUserId" as an integer; 0 when nobody is logged in.
qint64 id();
// Whether the id is the logged-in user's: both above 0 and equal.
bool isLoginUser(qint64 userId);
} // namespace LoginUser
