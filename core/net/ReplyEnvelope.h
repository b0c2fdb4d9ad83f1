#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The envelope of every back-end reply: "code", "desc", "data", "ts".
inline constexpr int kReplyCodeSuccess = 0;
inline constexpr int kReplyCodeLoginExpired = 100000;
inline constexpr int kReplyCodeNotAUser = 104001;
inline constexpr int kReplyCodeCodeAlreadySent = 106001;

// "code" read as an integer whether sent as a number or a text; missing reads as 0.
int replyCode(const QJsonObject &reply);
QString replyDesc(const QJsonObject &reply);

// The longest reply body the client reads (16 MiB, room for thousands of list rows); a
// longer one is refused, so a broken server cannot fill the memory.
inline constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
// A reply body read as the envelope object; none when it is no JSON object, too long or
// nested deeper than kMaxJsonDepth.
std::optional<QJsonObject> readReplyBody(const QByteArray &body);
