/*
 * Carries the rules for editing push options: status and hours are set together for each
 * do-not-disturb choice, and a save is worked out by comparing the form with the client's options.
 */
#include "imcontacts/PushOptionsForm.h"

void PushOptionsForm::refresh(const std::optional<ImPushOptions> &options)
{
    if (!options)
        return;
    nickName = options->nickname;
    pushDisplayStyle = options->displayStyle;
    noDisturbingStatus = options->noDisturbStatus;
    if (noDisturbingStatus != 2) {
        noDisturbingStart = options->noDisturbStart;
        noDisturbingEnd = options->noDisturbEnd;
    }
}

void PushOptionsForm::chooseAllDay()
{
    noDisturbingStatus = 0;
    noDisturbingStart = 0;
    noDisturbingEnd = 24;
}

void PushOptionsForm::chooseNight()
{
    // The start is later than the end because the span crosses midnight: from 22 to 7 the next
    // morning.
    noDisturbingStatus = 1;
    noDisturbingStart = 22;
    noDisturbingEnd = 7;
}

void PushOptionsForm::chooseOff()
{
    noDisturbingStatus = 2;
    noDisturbingStart = -1;
    noDisturbingEnd = -1;
}

std::optional<ImPushOptions> PushOptionsForm::changes(const std::optional<ImPushOptions> &current) const
{
    // Starting from the current options keeps the fields this form does not edit unchanged in what
    // is sent.
    ImPushOptions options = current.value_or(ImPushOptions{});
    bool changed = false;
    if (options.displayStyle != pushDisplayStyle) {
        options.displayStyle = pushDisplayStyle;
        changed = true;
    }
    // An empty name means "leave it alone", so this form cannot clear a nickname.
    if (!nickName.isEmpty() && nickName != options.nickname) {
        options.nickname = nickName;
        changed = true;
    }
    // Nothing read and nothing chosen: the do-not-disturb fields are not the user's.
    if (noDisturbingStatus >= 0
        && (options.noDisturbStatus != noDisturbingStatus || options.noDisturbStart != noDisturbingStart
            || options.noDisturbEnd != noDisturbingEnd)) {
        // Going from night to all day, for example, turns 1, 22, 7 into 0, 0, 24.
        options.noDisturbStatus = noDisturbingStatus;
        options.noDisturbStart = noDisturbingStart;
        options.noDisturbEnd = noDisturbingEnd;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return options;
}
