#pragma once

#include <QString>

// The "chatuser" object format: one object per IM user, shared by every reader and writer.
namespace ChatUserKeys {
inline QString className() { return QStringLiteral("chatuser"); }
inline QString username() { return QStringLiteral("username"); }
inline QString nickname() { return QStringLiteral("nickname"); }
inline QString avatar() { return QStringLiteral("avatar"); }
inline QString avatarFileName() { return QStringLiteral("image.png"); }
// User-defaults key holding the id of that user's own object.
inline QString objectIdDefaultsKey(const QString &username) { return className() + username; }
} // namespace ChatUserKeys
