#pragma once

#include <QString>
#include <QStringList>

// Keys of the signed-in user's session values. The two enciphered credential texts and
// the login cookie live in the secure store; the rest in user defaults.
namespace SessionKeys {
// Secure store.
inline const QString kLoginUserName = QStringLiteral("loginUserName");
inline const QString kLoginUserPassword = QStringLiteral("loginUserPassword");
inline const QString kCookie = QStringLiteral("Cookie");

// User defaults.
inline const QString kLoginUserId = QStringLiteral("loginUserId");
inline const QString kLoginUserRealName = QStringLiteral("loginUserRealName");
inline const QString kLoginUserAvatar = QStringLiteral("loginUserAvatar");
inline const QString kLoginUserEnterpriseId = QStringLiteral("loginUserEnterpriseId");
inline const QString kLoginUserEEType = QStringLiteral("LoginUserEEType");
inline const QString kLoginUserSex = QStringLiteral("loginUserSex");
inline const QString kLoginUserMobile = QStringLiteral("loginUserMobile");
inline const QString kLoginUserEmail = QStringLiteral("loginUserEmail");
inline const QString kLoginUserEnterpriseName = QStringLiteral("loginUserEnterpriseName");
inline const QString kLoginUserDuty = QStringLiteral("loginUserDuty");
inline const QString kDeviceTokenAndType = QStringLiteral("deviceTokenAndType");

// The secure-store keys, for loading them at start-up.
inline QStringList secureKeys() { return {kLoginUserName, kLoginUserPassword, kCookie}; }
} // namespace SessionKeys
