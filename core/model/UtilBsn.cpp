/*
 * Turns the "data" of a reply into records, starting from either a parsed object or the raw bytes.
 * The converter list in the header drives it: an entry expands here into three methods and one
 * table row, which share a few templates selected by shape and record class. The byte methods try
 * convertStream first and, when it yields nothing, parse the body and run convert, so a change to
 * one path needs the same change in the other.
 */
#include "core/model/UtilBsn.h"

#include <QJsonArray>

#include "core/model/JsonPullReader.h"
#include "core/model/RecordMapper.h"
#include "core/model/ReplyBody.h"
#include "platform/JsonDepth.h"

namespace {

const QString kData = QStringLiteral("data");

template <ConverterShape S, class C>
typename ConverterResultOf<S, C>::type convert(const QJsonObject &reply)
{
    // A missing key gives an Undefined value, which is no array. So {"code":0} and {"data":{}}
    // read alike for the two array shapes: an empty list for Array, none for ArrayOrNone.
    const QJsonValue data = reply.value(kData);
    if constexpr (S == ConverterShape::Record) {
        return RecordMapper::fromValue<C>(data);
    } else if constexpr (S == ConverterShape::Array) {
        return data.isArray() ? RecordMapper::listFromArray<C>(data.toArray()) : QList<C>();
    } else {
        if (!data.isArray())
            return std::nullopt;
        return RecordMapper::listFromArray<C>(data.toArray());
    }
}

// What convert makes of the parsed body, read by the stream reader; none when it stopped.
// With `envelope`, the reply's other members are read into it as well.
template <ConverterShape S, class C>
std::optional<typename ConverterResultOf<S, C>::type> convertStream(const QByteArray &body,
                                                                    QJsonObject *envelope = nullptr)
{
    using Result = typename ConverterResultOf<S, C>::type;
    if (body.size() > kMaxReplyBytes)
        return std::nullopt;
    JsonPullReader reader(body, kMaxJsonDepth);
    // This start value is already the answer for a reply without "data", since the callback then
    // never runs: an empty optional or an empty list, as convert gives.
    Result result{};
    const bool read = streamReplyEnvelope(reader, envelope, [&result](JsonPullReader &r) {
        const JsonPullReader::Kind kind = r.peek();
        if constexpr (S == ConverterShape::Record) {
            if (kind == JsonPullReader::Kind::Null)
                return r.skipValue();
            // The record must exist before reading, because the sink passes on its address. If
            // reading fails, result is discarded as a whole, so no half-filled record gets out.
            result.emplace();
            const RecordMapper::RecordSink sink{[](void *record) { return record; }, &*result};
            return RecordMapper::streamRecord(recordMeta<C>(), r, sink, true);
        } else {
            if (kind != JsonPullReader::Kind::Array)
                return r.skipValue();
            QList<C> list;
            if (!RecordMapper::listFromStream(r, &list))
                return false;
            // For ArrayOrNone this assignment also fills the optional, so "data":[] gives an empty
            // list and not none.
            result = std::move(list);
            return true;
        }
    });
    if (!read)
        return std::nullopt;
    // For Record and ArrayOrNone the result is itself an optional. A reply with "data":null
    // therefore returns a filled outer optional around an empty one, while an empty outer one
    // means that the reader stopped.
    return result;
}

template <ConverterShape S, class C>
typename ConverterResultOf<S, C>::type convertBody(const QByteArray &body)
{
    if (auto streamed = convertStream<S, C>(body))
        return std::move(*streamed);
    // A refused body becomes an empty object, which converts like a reply without "data". A caller
    // that has to tell the two apart needs convertReply.
    return convert<S, C>(readReplyBody(body).value_or(QJsonObject()));
}

template <ConverterShape S, class C>
std::optional<ReplyRecords<typename ConverterResultOf<S, C>::type>> convertReply(const QByteArray &body)
{
    QJsonObject envelope;
    // Asking for the envelope makes the walk stricter than in convertBody: an object or array
    // under a key other than "data" now stops it, and the body is parsed instead.
    if (auto streamed = convertStream<S, C>(body, &envelope))
        return ReplyRecords<typename ConverterResultOf<S, C>::type>{std::move(envelope), std::move(*streamed)};
    const std::optional<QJsonObject> reply = readReplyBody(body);
    if (!reply)
        return std::nullopt;
    return ReplyRecords<typename ConverterResultOf<S, C>::type>{replyEnvelope(*reply), convert<S, C>(*reply)};
}

// The toJson overloads keep none and empty apart: none becomes Undefined, an empty list becomes
// [].
template <class C>
QJsonValue toJson(const std::optional<C> &record)
{
    return record ? QJsonValue(RecordMapper::toJson(*record, KeyStyle::ReplyKeys))
                  : QJsonValue(QJsonValue::Undefined);
}

template <class C>
QJsonValue toJson(const QList<C> &records)
{
    QJsonArray out;
    for (const C &r : records)
        out.append(RecordMapper::toJson(r, KeyStyle::ReplyKeys));
    return out;
}

// An optional list also fits the first overload, but this one is more specialised and is chosen,
// so the list is written as an array.
template <class C>
QJsonValue toJson(const std::optional<QList<C>> &records)
{
    return records ? toJson(*records) : QJsonValue(QJsonValue::Undefined);
}

} // namespace

UtilBsn &UtilBsn::sharedUtilBsn()
{
    static UtilBsn instance;
    return instance;
}

// The entry getMyInfo, for example, yields getMyInfoWithResponseObject, getMyInfoWithResponseBody
// and getMyInfoFromReplyBody, all for UserDetail.
#define EXH_UTILBSN_DEFINE(name, shape, Class)                                             \
    ConverterResultOf<ConverterShape::shape, Class>::type UtilBsn::name##WithResponseObject( \
        const QJsonObject &reply) const                                                    \
    {                                                                                      \
        return convert<ConverterShape::shape, Class>(reply);                               \
    }                                                                                      \
    ConverterResultOf<ConverterShape::shape, Class>::type UtilBsn::name##WithResponseBody( \
        const QByteArray &body) const                                                      \
    {                                                                                      \
        return convertBody<ConverterShape::shape, Class>(body);                            \
    }                                                                                      \
    std::optional<ReplyRecords<ConverterResultOf<ConverterShape::shape, Class>::type>>     \
    UtilBsn::name##FromReplyBody(const QByteArray &body) const                             \
    {                                                                                      \
        return convertReply<ConverterShape::shape, Class>(body);                           \
    }
EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_DEFINE)
#undef EXH_UTILBSN_DEFINE

const std::vector<UtilBsn::Converter> &UtilBsn::converters()
{
// The lambdas capture nothing, which lets them convert to the plain function pointers in
// Converter. In the second one, "data":null for a Record gives a filled optional holding
// Undefined, which differs from the nullopt of a stopped reader.
#define EXH_UTILBSN_ENTRY(name, shape, Class)                                              \
    Converter{#name "WithResponseObject", ConverterShape::shape, &recordMeta<Class>(),     \
              [](const QJsonObject &reply) {                                               \
                  return toJson(convert<ConverterShape::shape, Class>(reply));             \
              },                                                                           \
              [](const QByteArray &body) -> std::optional<QJsonValue> {                    \
                  if (auto streamed = convertStream<ConverterShape::shape, Class>(body))   \
                      return toJson(*streamed);                                            \
                  return std::nullopt;                                                     \
              }},
    static const std::vector<Converter> table{EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_ENTRY)};
#undef EXH_UTILBSN_ENTRY
    return table;
}
