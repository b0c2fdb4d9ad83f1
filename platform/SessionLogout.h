#pragma once

#include <QString>

#include <functional>

// The shell's one logout, for areas that must not link the account screens. The shell
// installs its routine at start-up; areas call logout() and hear how the IM logoff went.
namespace SessionLogout {

struct Outcome
{
    int imErrorCode = 0;     // 0 when the IM logoff succeeded
    QString imErrorText;     // the IM client's description of a failure
    bool loggedOff = false;  // the session has ended (the routine wiped it)
};
using Done = std::function<void(const Outcome &outcome)>;
// notLoggedInCounts: the IM answer "not logged in" (1002) counts as logged off.
using Routine = std::function<void(bool notLoggedInCounts, Done done)>;

void install(Routine routine);
bool isInstalled();
// Runs the installed routine. Without one nothing is ended: done hears a failure at once.
void logout(bool notLoggedInCounts, Done done);

} // namespace SessionLogout
