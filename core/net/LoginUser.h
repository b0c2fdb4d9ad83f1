#pragma once

// Who is signed in, as the screens that mark "the user's own" posts, replies and people
// ask it. The id is the session value "loginUserId" read as an integer (0 when absent).
namespace LoginUser {
int loginUserId();
// True only for a real id: both the stored id and the given one above 0 and equal. An
// anonymous author (0 or less) is never the user, signed in or not.
bool isLoginUser(int userId);
} // namespace LoginUser
