// A reply body as the back end might send it: the first byte picks a reply converter from
// the table, the rest is the body read through the envelope and handed to the converter.
#include "core/model/UtilBsn.h"
#include "core/net/ReplyEnvelope.h"

#include <QJsonValue>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto &table = UtilBsn::converters();
    const UtilBsn::Converter &converter = table[data[0] % table.size()];
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::optional<QJsonObject> reply = readReplyBody(body);
    if (!reply)
        return 0;
    (void)replyCode(*reply);
    (void)replyDesc(*reply).size();
    const QJsonValue converted = converter.convertToJson(*reply);
    // What a converter writes back reads back to the same records.
    if (converter.shape == ConverterShape::Record && converted.isObject()) {
        const QJsonObject again = converter.convertToJson(QJsonObject{{QStringLiteral("data"), converted}}).toObject();
        if (again != converted.toObject())
            __builtin_trap();
    }
    return 0;
}
