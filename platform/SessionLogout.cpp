/*
 * Holds one routine for the process and forwards logout() to it; done is moved along, so from then
 * on the routine decides when it is called.
 */
#include "platform/SessionLogout.h"

namespace {
SessionLogout::Routine &installed()
{
    static SessionLogout::Routine routine;
    return routine;
}
} // namespace

void SessionLogout::install(Routine routine)
{
    installed() = std::move(routine);
}

bool SessionLogout::isInstalled()
{
    return bool(installed());
}

void SessionLogout::logout(bool notLoggedInCounts, Done done)
{
    if (const Routine &routine = installed()) {
        routine(notLoggedInCounts, std::move(done));
        return;
    }
    if (done)
        done({-1, QStringLiteral("no logout routine"), false});
}
