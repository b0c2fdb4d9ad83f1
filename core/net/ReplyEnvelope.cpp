#include "core/net/ReplyEnvelope.h"

#include <QJsonDocument>

#include "platform/JsonDepth.h"

int replyCode(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QStringLiteral("code"));
    if (code.isString())
        return code.toString().trimmed().toInt();
    if (code.isDouble())
        return static_cast<int>(code.toInteger());
    return 0;
}

QString replyDesc(const QJsonObject &reply)
{
    const QJsonValue desc = reply.value(QStringLiteral("desc"));
    return desc.isString() ? desc.toString() : QString();
}

std::optional<QJsonObject> readReplyBody(const QByteArray &body)
{
    if (body.size() > kMaxReplyBytes || !jsonWithinDepth(body))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}
