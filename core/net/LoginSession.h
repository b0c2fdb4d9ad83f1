#pragma once

#include "core/model/UserRecords.h"

#include <QString>

// Writing the session values of a successful back-end login.
namespace LoginSession {
// Stores the logged-in user and the two texts that were sent: user id, name, avatar,
// credentials, cookie, enterprise id ("0" without one) and roles (the empty text without
// any). An absent name, avatar or cookie removes its key. Writes the defaults out at once.
void store(const LoginUserInfo &user, const QString &username, const QString &password, const QString &cookie);
} // namespace LoginSession
