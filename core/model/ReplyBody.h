#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <optional>

class JsonPullReader;

// The longest reply body the client reads (16 MiB, room for thousands of list rows); a
// longer one is refused, so a broken server cannot fill the memory.
inline constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
// A reply body read as the envelope object; none when it is no JSON object, too long or
// nested deeper than kMaxJsonDepth.
std::optional<QJsonObject> readReplyBody(const QByteArray &body);

// A reply read from its body in one go: its envelope (every member but "data": "code",
// "desc", "ts") and the records made of its "data".
template <class Records>
struct ReplyRecords
{
    QJsonObject envelope;
    Records records;
};

// The envelope of a parsed reply: the reply without "data".
QJsonObject replyEnvelope(QJsonObject reply);
// The envelope of a reply body without building its "data" (which is still checked); none
// when readReplyBody refuses the body.
std::optional<QJsonObject> readReplyEnvelope(const QByteArray &body);

// Walks a reply body's envelope with the stream reader: `onData` reads the value of "data";
// every other member is skipped, or read into `envelope` when one is given. False when the
// reader stopped (the caller then parses the body): besides bad text, on an escaped or
// repeated key and, with `envelope`, on a member other than "data" that is an object or array.
bool streamReplyEnvelope(JsonPullReader &reader, QJsonObject *envelope,
                         const std::function<bool(JsonPullReader &reader)> &onData);
