/*
 * Builds outgoing message values. The body factories start from a default ImMessageBody and set
 * the fields their kind uses; ImMessage::make() then wraps one finished body with its receiver and
 * extras. Id, sender and timestamp stay at their defaults here.
 */
#include "im/ImTypes.h"

namespace {

// Shared start of the image, voice and video bodies. Both download states keep their default,
// Succeeded.
ImMessageBody attachment(ImBodyType type, const QString &localPath, const QString &displayName)
{
    ImMessageBody body;
    body.type = type;
    body.localPath = localPath;
    body.displayName = displayName;
    return body;
}

} // namespace

// The type is not set because a new body is already Text.
ImMessageBody ImMessageBody::textBody(const QString &text)
{
    ImMessageBody body;
    body.text = text;
    return body;
}

ImMessageBody ImMessageBody::commandBody(const QString &action)
{
    ImMessageBody body;
    body.type = ImBodyType::Command;
    body.action = action;
    return body;
}

// The quality is just recorded; the picture is not compressed here.
ImMessageBody ImMessageBody::imageBody(const QString &localPath, const QString &displayName, double quality)
{
    ImMessageBody body = attachment(ImBodyType::Image, localPath, displayName);
    body.compressionQuality = quality;
    return body;
}

ImMessageBody ImMessageBody::voiceBody(const QString &localPath, const QString &displayName, int duration)
{
    ImMessageBody body = attachment(ImBodyType::Voice, localPath, displayName);
    body.duration = duration;
    return body;
}

ImMessageBody ImMessageBody::videoBody(const QString &localPath, const QString &displayName, int duration)
{
    ImMessageBody body = attachment(ImBodyType::Video, localPath, displayName);
    body.duration = duration;
    return body;
}

ImMessageBody ImMessageBody::locationBody(double latitude, double longitude, const QString &address)
{
    ImMessageBody body;
    body.type = ImBodyType::Location;
    body.latitude = latitude;
    body.longitude = longitude;
    body.address = address;
    return body;
}

// Names the same kinds for which ImJson::fromBody() writes the file fields, so a new attachment
// kind has to be added in both places.
bool ImMessageBody::hasAttachment() const
{
    return type == ImBodyType::Image || type == ImBodyType::Video || type == ImBodyType::Voice;
}

// The receiver is stored twice: as the address, and as the key of the conversation, which on the
// sending side is named after the other party.
ImMessage ImMessage::make(const QString &receiver, ImConversationType type, const ImMessageBody &body,
                          const QVariantMap &ext)
{
    ImMessage message;
    message.to = receiver;
    message.conversationChatter = receiver;
    message.messageType = type;
    message.ext = ext;
    message.bodies = {body};
    return message;
}
