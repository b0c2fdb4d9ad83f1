#pragma once

#include <QString>

#include <optional>

struct ContactsDetail;

// Who an IM user name is, for the member tiles: looked up by id in the local tables, the
// name only ever a bound value.
namespace GroupMemberDirectory {

struct Entry
{
    QString caption;
    QString avatarUrl; // empty: nothing to load
};

// The logged-in IM user name ("username" of the client's login information).
QString loginUsername();
// The logged-in user's own tile: the IM user name, or "loginUserId" as integers.
bool isOwnUser(const QString &username);
// The first local contacts row of the user, when the name is a user id that has one.
std::optional<ContactsDetail> contactFor(const QString &username);
// The caption and avatar of a tile: the own name and avatar for the user; otherwise the
// name cache row of that id, overridden by a local contacts row (its card, else its
// card photo).
Entry entryFor(const QString &username);

} // namespace GroupMemberDirectory
