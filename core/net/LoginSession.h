#pragma once

#include <QJsonObject>
#include <QString>

// Writing the session values of a successful back-end login.
namespace LoginSession {
// Stores what a successful "auth/verify" reply and the two texts that were sent give:
// user id, name, avatar, credentials, cookie, enterprise id ("0" without one) and roles
// (the empty text without any). An absent name, avatar or cookie removes its key.
void storeRelogin(const QJsonObject &reply, const QString &username, const QString &password, const QString &cookie);
} // namespace LoginSession
