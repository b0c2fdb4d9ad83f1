#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/model/ReplyBody.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpTypes.h"

// A body-path success handler reading the reply with one of UtilBsn's body converters
// (`&UtilBsn::searchExhibitionFromReplyBody`): the records are made while the layer checks
// the body, and `success` gets the envelope and the records.
template <class Records>
using ReplyBodyConverter = std::optional<ReplyRecords<Records>> (UtilBsn::*)(const QByteArray &body) const;

template <class Records>
HttpBodySuccess readingRecords(ReplyBodyConverter<Records> converter,
                               std::function<void(HttpOperation *operation, const QJsonObject &envelope, Records &records)> success)
{
    auto records = std::make_shared<Records>();
    return {[records, converter](const QByteArray &body) -> std::optional<QJsonObject> {
                std::optional<ReplyRecords<Records>> read = (UtilBsn::sharedUtilBsn().*converter)(body);
                if (!read)
                    return std::nullopt;
                *records = std::move(read->records);
                return std::move(read->envelope);
            },
            [records, success = std::move(success)](HttpOperation *operation, const QJsonObject &envelope) {
                if (success)
                    success(operation, envelope, *records);
            }};
}
