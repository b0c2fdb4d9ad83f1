#pragma once

#include <functional>

struct ImError;

// The one way out of a session. Every path (settings, password change, session loss)
// ends the same: login flag 0, tabs refreshed, "logout" sent with the session's cookie
// (not when the session was lost),
// pending applications emptied, the ten local tables emptied, the six sync time stamps
// at 0, credentials and cookie removed, automatic IM login off, no current BaaS user and
// "loginStateChange" posted with no. The next user never sees the last one's data.
class KIVLogoutUtilBsn
{
public:
    // Called once the back end answered "logout": its code, or replied false after a
    // failed connection (the local session has ended either way).
    using BackendDone = std::function<void(bool replied, int code)>;
    // Called when the IM logoff answered; with loggedOff false the chain stopped there and
    // the user stays logged in on both sides.
    using ImDone = std::function<void(const ImError &error, bool loggedOff)>;

    // The user's logout: logs off the IM service first, unbinding the push token, and
    // only when that succeeds ends the session. With notLoggedInCounts the IM answer
    // "not logged in" (1002) counts as logged off.
    static void logout(bool notLoggedInCounts, ImDone imDone, BackendDone backendDone);

    // A session lost (logged in elsewhere, removed from the server, or the logout offered
    // after a failed IM login): ends it at once; the IM logoff runs without being waited for.
    // A failed automatic login does not come here: it keeps the user's data.
    // The back end is not told: its session is gone or out of reach already, and a
    // network-error alert must not follow the one that explains the loss.
    static void endSession(bool unbindDeviceToken);

    // Empties what a user leaves on the device: the pending applications, the ten local
    // tables and the six sync time stamps (a logout, or another user's login over kept data).
    static void clearLocalData();

private:
    static void finishSession(bool tellBackEnd, BackendDone backendDone);
};
