#pragma once

#include <QString>

struct ImMessage;

// When the chat screen tells a sender that the user has read a message.
namespace ChatReadAcks {
struct Context
{
    QString loginUsername; // the IM user name of the login
    bool appInBackground = false;
    bool screenInvisible = false;
};
// Single chats only, never one's own or an acknowledged message, only to a visible screen
// of an active app; pictures, videos and voices only once opened (read true).
bool shouldAckMessage(const ImMessage &message, bool read, const Context &context);
// Whether shown messages count as read.
bool shouldMarkMessageAsRead(const Context &context);
} // namespace ChatReadAcks
