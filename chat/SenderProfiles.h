#pragma once

#include <QString>

#include <optional>

struct ImMessage;
class TableStore;

// The names and avatars that arrive inside messages, kept in the local mini-user table.
namespace SenderProfiles {
struct Profile
{
    int id = 0;
    QString name;
    QString avatar;
};

// "id|name|avatar": at least two fields; the avatar is the last one.
std::optional<Profile> parse(const QString &text);

// Stores the message's "userInfo". Only a profile naming the message's own sender is
// taken: anyone else could otherwise rename anyone on every receiver.
bool storeFromMessage(const ImMessage &message, TableStore &store);

// A command of action "1" lists profiles in its extension "m", separated by ";". The
// sender's own entry is stored like a message's; other entries only fill users the
// table does not know yet, never overwrite them. Returns the rows written.
int storeFromCommand(const ImMessage &message, TableStore &store);
} // namespace SenderProfiles
