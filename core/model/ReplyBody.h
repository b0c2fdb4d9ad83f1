#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// The longest reply body the client reads (16 MiB, room for thousands of list rows); a
// longer one is refused, so a broken server cannot fill the memory.
inline constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
// A reply body read as the envelope object; none when it is no JSON object, too long or
// nested deeper than kMaxJsonDepth.
std::optional<QJsonObject> readReplyBody(const QByteArray &body);
