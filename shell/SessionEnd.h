#pragma once

// The one road out of a session the user did not end (logged in elsewhere, removed from
// the server, a failed automatic login): the back-end flag goes to 0, the IM client logs
// off, the stored credentials and cookie are forgotten, the pending applications emptied
// and "loginStateChange" is posted with no.
namespace SessionEnd {
void endSession(bool unbindDeviceToken);
} // namespace SessionEnd
