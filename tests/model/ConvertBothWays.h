#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include "core/model/ReplyBody.h"
#include "core/model/UtilBsn.h"

// A converter's result on one reply body by the parsed tree and by the stream reader, each as
// compact JSON text of the result written under reply keys: absent and empty texts, integers
// and doubles, no record and an empty one all read differently. `stream` is none when the
// reader left the body to the parser.
struct ConvertedBothWays
{
    QByteArray tree;
    std::optional<QByteArray> stream;
    bool streamEqualsTree = false; // also as QJsonValue
};

inline QByteArray convertedText(const QJsonValue &value)
{
    if (value.isUndefined())
        return QByteArrayLiteral("<none>");
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

inline ConvertedBothWays convertBothWays(const UtilBsn::Converter &converter, const QByteArray &body)
{
    ConvertedBothWays out;
    const QJsonValue tree = converter.convertToJson(readReplyBody(body).value_or(QJsonObject()));
    out.tree = convertedText(tree);
    if (const std::optional<QJsonValue> stream = converter.streamToJson(body)) {
        out.stream = convertedText(*stream);
        out.streamEqualsTree = *out.stream == out.tree && *stream == tree;
    }
    return out;
}
