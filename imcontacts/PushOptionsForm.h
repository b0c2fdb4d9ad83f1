#pragma once

#include <QString>

#include <optional>

#include "im/ImTypes.h"

// The push options as the push-options screen edits them, and what a save sends.
struct PushOptionsForm
{
    int pushDisplayStyle = 0;     // 1 with details, 0 without
    QString nickName;
    int noDisturbingStatus = -1;  // 0 all day, 1 at night, 2 off; -1 until read
    int noDisturbingStart = -1;   // hour, -1 when unset
    int noDisturbingEnd = -1;

    // Reads the client's options; the hours stay as they are while do-not-disturb is off.
    void refresh(const std::optional<ImPushOptions> &options);
    void chooseAllDay();   // status 0, 0 to 24
    void chooseNight();    // status 1, 22 to 7
    void chooseOff();      // status 2, no hours

    // The client's options with this form's changes, or none when nothing differs. The
    // do-not-disturb choice goes whole (status and hours) when any of the three differs.
    std::optional<ImPushOptions> changes(const std::optional<ImPushOptions> &current) const;
};
