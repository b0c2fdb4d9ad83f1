#pragma once

#include <QString>
#include <QVariantMap>

#include "im/ImTypes.h"

class QImage;

// Builds the chat's outgoing messages, one kind each, and hands them to the shared IM
// client's chat manager. Each returns the message as the manager accepted it.
namespace ChatSendHelper {
// JPEG quality of sent pictures.
constexpr double kImageCompressionQuality = 0.6;

// "id|name|avatar" of the logged-in user from the session keys; a missing value is empty.
QString userInfoText();
// {"userInfo": userInfoText()}: the extension of every message sent from a chat screen.
QVariantMap senderExt();
// The extension with "userInfo" set to the current login's, other entries kept.
QVariantMap withSenderInfo(QVariantMap ext);

ImMessage sendTextMessageWithString(const QString &text, const QString &to, ImConversationType type,
                                    bool requireEncryption, const QVariantMap &ext);
// The picture goes through a file of its own; none is sent when it cannot be written.
ImMessage sendImageMessageWithImage(const QImage &image, const QString &to, ImConversationType type,
                                    bool requireEncryption, const QVariantMap &ext);
ImMessage sendVoice(const ImMessageBody &voice, const QString &to, ImConversationType type, bool requireEncryption,
                    const QVariantMap &ext);
ImMessage sendVideo(const ImMessageBody &video, const QString &to, ImConversationType type, bool requireEncryption,
                    const QVariantMap &ext);
ImMessage sendLocationLatitude(double latitude, double longitude, const QString &address, const QString &to,
                               ImConversationType type, bool requireEncryption, const QVariantMap &ext);
ImMessage sendMessage(const QString &to, const ImMessageBody &body, ImConversationType type, bool requireEncryption,
                      const QVariantMap &ext);
} // namespace ChatSendHelper
