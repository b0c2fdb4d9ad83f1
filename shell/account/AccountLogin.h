#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "core/model/UserRecords.h"

struct ImError;
class ViewController;

// The double login of the login and registration screens: the back end ("auth/verify")
// with the two enciphered texts, then the IM service with the user id and the enciphered
// pair. The user counts as logged in only when both succeeded; when the IM login fails
// after the back end accepted, the back-end session is closed and its stored values
// removed, so nothing of a half login stays.
class AccountLogin
{
public:
    struct Options
    {
        // Refreshed after the login (the root tab controller).
        QPointer<ViewController> previousVC;
        // The registration login removes an absent role instead of storing the empty text.
        bool removeMissingRole = false;
        // Shown around the IM login (a progress hint on the screen).
        std::function<void()> imLoginStarted;
        std::function<void()> imLoginEnded;
        // The end: the login record when both logins succeeded, none otherwise.
        std::function<void(const std::optional<LoginUserInfo> &user)> finished;

        // Options whose IM login shows "login.ongoing" on the screen while it runs.
        static Options withProgressOn(ViewController *screen);
    };

    static void loginWithUsername(const QString &encryptedName, const QString &encryptedPair, Options options);

    // The alert text of a failed IM login.
    static QString imLoginErrorText(const ImError &error);

    // The last-login-name key: the login name of the last complete login.
    static QString lastLoginUsernameKey();
    static void saveLastLoginUsername(const QString &loginname);
    static QString lastLoginUsername();

    // Refreshes the names and avatars of the members of the user's IM groups in the local
    // mini-user table: one "listUserByIds" per answered group, with every member so far
    // and "1" after each group.
    static void updateGroupsAction();

private:
    static void imLogin(const LoginUserInfo &user, const QString &password, Options options);
    static void startImLogin(const LoginUserInfo &user, const QString &password, Options options);
    static void rollBack();
};
