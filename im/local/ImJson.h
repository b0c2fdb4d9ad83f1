#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include "im/ImTypes.h"

// The one mapping of IM values to JSON: the service's stored state and queued events,
// and the columns of the per-user database.
namespace ImJson {

QJsonObject fromBody(const ImMessageBody &body);
ImMessageBody toBody(const QJsonObject &json);
QJsonArray fromBodies(const QList<ImMessageBody> &bodies);
QList<ImMessageBody> toBodies(const QJsonArray &json);
QJsonObject fromMessage(const ImMessage &message);
ImMessage toMessage(const QJsonObject &json);
QJsonObject fromGroup(const ImGroup &group);
ImGroup toGroup(const QJsonObject &json);
QJsonObject fromChatroom(const ImChatroom &room);
ImChatroom toChatroom(const QJsonObject &json);
QJsonObject fromPushOptions(const ImPushOptions &options);
ImPushOptions toPushOptions(const QJsonObject &json);

QByteArray toText(const QJsonObject &json);
QJsonObject parseObject(const QByteArray &text); // empty on malformed or too deeply nested input
QJsonArray fromStrings(const QStringList &list);
QStringList toStrings(const QJsonArray &json);

} // namespace ImJson

// Names of stored attachment files: always made here from the message id, never taken
// from what a sender supplied.
namespace ImFiles {

bool isSafeId(const QString &id);
QString attachmentFileName(const QString &messageId, ImBodyType type, int bodyIndex = 0);
QString thumbnailFileName(const QString &messageId, int bodyIndex = 0);
bool isSafeFileName(const QString &name);
// Copies a file over any existing one.
bool copyReplacing(const QString &from, const QString &to);
// Writes the thumbnail of a picture or a video (the sender's own picture of it, else a
// drawn frame) as JPEG; false when nothing could be written.
constexpr int kThumbnailSide = 200;
bool writeThumbnail(const ImMessageBody &body, const QString &source, const QString &target);

} // namespace ImFiles
