#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The body read as the envelope: readReplyBody, kMaxReplyBytes.
#include "core/model/ReplyBody.h"

// The envelope of every back-end reply: "code", "desc", "data", "ts".
inline constexpr int kReplyCodeSuccess = 0;
inline constexpr int kReplyCodeLoginExpired = 100000;
inline constexpr int kReplyCodeNotAUser = 104001;
inline constexpr int kReplyCodeCodeAlreadySent = 106001;

// "code" read as an integer whether sent as a number or a text; missing reads as 0.
int replyCode(const QJsonObject &reply);
QString replyDesc(const QJsonObject &reply);
