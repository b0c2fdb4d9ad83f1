/*
 * Decides from a message, the login and the state of the screen whether a read receipt is due,
 * keeping no state and sending nothing itself.
 */
#include "chat/ChatReadAcks.h"

#include "im/ImTypes.h"

bool ChatReadAcks::shouldAckMessage(const ImMessage &message, bool read, const Context &context)
{
    if (message.messageType != ImConversationType::Chat || message.isReadAcked)
        return false;
    if (message.from == context.loginUsername || !shouldMarkMessageAsRead(context))
        return false;
    // The first body alone decides the kind; without one there is no receipt.
    if (message.bodies.isEmpty())
        return false;
    switch (message.bodies.first().type) {
    case ImBodyType::Image:
    case ImBodyType::Video:
    case ImBodyType::Voice:
        return read;
    default:
        return true;
    }
}

bool ChatReadAcks::shouldMarkMessageAsRead(const Context &context)
{
    return !context.appInBackground && !context.screenInvisible;
}
