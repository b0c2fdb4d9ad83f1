/*
 * Reads the outer object of a reply in two ways: by parsing the whole body into a QJsonDocument,
 * or by walking its bytes with the pull reader. readReplyEnvelope tries the walk first and, when
 * that stops, parses the same body from its beginning, so a stop costs time but does not by itself
 * refuse the reply.
 */
#include "core/model/ReplyBody.h"

#include <QJsonDocument>

#include "core/model/JsonPullReader.h"
#include "platform/JsonDepth.h"

std::optional<QJsonObject> readReplyBody(const QByteArray &body)
{
    // Both limits are tested before fromJson, so an oversized or too deeply nested body never
    // reaches the parser. A body of exactly kMaxReplyBytes still passes.
    if (body.size() > kMaxReplyBytes || !jsonWithinDepth(body))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QJsonObject replyEnvelope(QJsonObject reply)
{
    reply.remove(QStringLiteral("data"));
    return reply;
}

bool streamReplyEnvelope(JsonPullReader &reader, QJsonObject *envelope,
                         const std::function<bool(JsonPullReader &reader)> &onData)
{
    if (reader.peek() != JsonPullReader::Kind::Object || !reader.enterObject())
        return reader.fail();
    bool seenData = false;
    QByteArrayView key;
    bool escaped = false;
    while (reader.nextKey(&key, &escaped)) {
        if (escaped)
            return reader.fail();
        if (key == QByteArrayView("data")) {
            if (seenData) // the parser keeps the last
                return reader.fail();
            seenData = true;
            if (!onData(reader))
                return false;
        } else if (!envelope) {
            if (!reader.skipValue())
                return false;
        } else {
            const JsonPullReader::Kind kind = reader.peek();
            if (kind == JsonPullReader::Kind::Object || kind == JsonPullReader::Kind::Array)
                return reader.fail();
            const QString name = QString::fromUtf8(key);
            QJsonValue value;
            if (envelope->contains(name) || !reader.readScalar(&value))
                return reader.fail();
            envelope->insert(name, value);
        }
    }
    return reader.finish();
}

std::optional<QJsonObject> readReplyEnvelope(const QByteArray &body)
{
    if (body.size() <= kMaxReplyBytes) {
        JsonPullReader reader(body, kMaxJsonDepth);
        QJsonObject envelope;
        // After a stop the half-filled envelope is dropped, and the parse below builds a new one.
        if (streamReplyEnvelope(reader, &envelope, [](JsonPullReader &r) { return r.skipValue(); }))
            return envelope;
    }
    if (const std::optional<QJsonObject> reply = readReplyBody(body))
        return replyEnvelope(*reply);
    return std::nullopt;
}
