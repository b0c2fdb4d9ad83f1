#include "core/model/ReplyBody.h"

#include <QJsonDocument>

#include "platform/JsonDepth.h"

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
