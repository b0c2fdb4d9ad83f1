#include "core/model/UtilBsn.h"

#include <QJsonArray>

#include "core/model/RecordMapper.h"

namespace {

const QString kData = QStringLiteral("data");

template <ConverterShape S, class C>
typename ConverterResultOf<S, C>::type convert(const QJsonObject &reply)
{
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

#define EXH_UTILBSN_DEFINE(name, shape, Class)                                             \
    ConverterResultOf<ConverterShape::shape, Class>::type UtilBsn::name##WithResponseObject( \
        const QJsonObject &reply) const                                                    \
    {                                                                                      \
        return convert<ConverterShape::shape, Class>(reply);                               \
    }
EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_DEFINE)
#undef EXH_UTILBSN_DEFINE

const std::vector<UtilBsn::Converter> &UtilBsn::converters()
{
#define EXH_UTILBSN_ENTRY(name, shape, Class)                                              \
    Converter{#name "WithResponseObject", ConverterShape::shape, &recordMeta<Class>(),     \
              [](const QJsonObject &reply) {                                               \
                  return toJson(convert<ConverterShape::shape, Class>(reply));             \
              }},
    static const std::vector<Converter> table{EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_ENTRY)};
#undef EXH_UTILBSN_ENTRY
    return table;
}
