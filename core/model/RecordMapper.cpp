#include "core/model/RecordMapper.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QLocale>

#include "core/model/JsonPullReader.h"
#include "platform/JsonDepth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <limits>

namespace {

template <class I>
I clampedFromDouble(double d)
{
    if (!std::isfinite(d))
        return 0;
    constexpr double lo = double(std::numeric_limits<I>::min());
    constexpr double hi = double(std::numeric_limits<I>::max());
    if (d <= lo)
        return std::numeric_limits<I>::min();
    if (d >= hi)
        return std::numeric_limits<I>::max();
    return I(d); // truncates, like reading an integer out of a decimal number
}

template <class I, class V>
I integerFrom(const V &value);

// A number given as text.
template <class I>
I integerFromText(const QString &value)
{
    const QString text = value.trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return integerFrom<I, QJsonValue>(QJsonValue(whole));
    const double d = text.toDouble(&ok);
    return ok ? clampedFromDouble<I>(d) : 0;
}

// V is QJsonValue or a reference into a parsed object (no copy of the value).
template <class I, class V>
I integerFrom(const V &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        // Whole numbers keep their exact 64-bit value; QJsonValue holds them as integers.
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min() || value.toDouble() == double(whole)) {
            if constexpr (sizeof(I) < sizeof(qint64)) {
                if (whole > std::numeric_limits<I>::max())
                    return std::numeric_limits<I>::max();
                if (whole < std::numeric_limits<I>::min())
                    return std::numeric_limits<I>::min();
            }
            return I(whole);
        }
        return clampedFromDouble<I>(value.toDouble());
    }
    case QJsonValue::String:
        return integerFromText<I>(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

template <class V>
QString textFrom(const V &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString(); // objects and arrays are no text: the field stays absent
    }
}

// The distinct reply keys of a record class as CBOR texts (what a parsed object holds, so
// they compare without building a QString per key), each with the fields read from it, in
// the order objects keep their keys.
struct KeySlot
{
    QCborValue key;
    QLatin1String text; // the same key, for comparing raw key bytes
    std::vector<const FieldMeta *> fields;
};

std::vector<KeySlot> keySlotsOf(const RecordMeta &meta)
{
    std::vector<KeySlot> keyed;
    for (const FieldMeta &f : meta.fields) {
        const QCborValue key(f.key);
        auto slot = std::find_if(keyed.begin(), keyed.end(), [&key](const KeySlot &s) { return s.key == key; });
        if (slot == keyed.end())
            keyed.push_back({key, f.key, {&f}});
        else
            slot->fields.push_back(&f);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const KeySlot &a, const KeySlot &b) { return a.key.toString() < b.key.toString(); });
    return keyed;
}

// Built once per class and thread: one cache per thread, so mapping on worker threads takes
// no lock.
const std::vector<KeySlot> &keySlots(const RecordMeta &meta)
{
    thread_local std::unordered_map<const RecordMeta *, std::vector<KeySlot>> cache;
    thread_local const RecordMeta *lastMeta = nullptr;
    thread_local const std::vector<KeySlot> *lastSlots = nullptr;
    if (lastMeta == &meta)
        return *lastSlots;
    auto it = cache.find(&meta);
    if (it == cache.end())
        it = cache.emplace(&meta, keySlotsOf(meta)).first;
    lastMeta = &meta;
    lastSlots = &it->second;
    return it->second;
}

// Reads a value (not null) into a field of a plain kind (int, qint64, text); false for the
// other kinds.
template <class V>
bool readPlainField(const FieldMeta &f, void *record, const V &value)
{
    switch (f.kind) {
    case FieldKind::Int:
        *static_cast<int *>(f.member(record)) = integerFrom<int>(value);
        return true;
    case FieldKind::Long:
        *static_cast<qint64 *>(f.member(record)) = integerFrom<qint64>(value);
        return true;
    case FieldKind::Text:
        *static_cast<QString *>(f.member(record)) = textFrom(value);
        return true;
    default:
        return false;
    }
}

// Reads one value of a parsed object into its field: plain kinds straight from the object,
// nested kinds through the field's own reader.
void readField(const FieldMeta &f, void *record, QJsonValueConstRef value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return;
    default:
        break;
    }
    if (!readPlainField(f, record, value))
        f.read(record, QJsonValue(value));
}

// The stream path. Everything below reads what the functions above read from the same text
// once parsed; where it cannot be sure of that it stops the reader.

using Kind = JsonPullReader::Kind;

bool streamObject(const RecordMeta &meta, void *record, JsonPullReader &reader);

// The text of a string taken as the JSON text of a record (QJsonDocument reads it as an
// object or not at all).
bool streamRecordText(const RecordMeta &meta, JsonPullReader &reader, const QByteArray &text,
                      RecordMapper::RecordSink sink, bool always)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    if (p < end && *p == '{') {
        JsonPullReader inner(text, kMaxJsonDepth);
        if (!streamObject(meta, sink.make(sink.context), inner) || !inner.finish())
            return reader.fail();
        return true;
    }
    // No object can start otherwise, except after a byte-order mark.
    if (p < end && static_cast<unsigned char>(*p) == 0xEF)
        return reader.fail();
    if (always)
        sink.make(sink.context);
    return true;
}

// A value (not null) read into a field.
bool streamField(const FieldMeta &f, void *record, JsonPullReader &reader, Kind kind)
{
    switch (f.kind) {
    case FieldKind::Int:
    case FieldKind::Long:
    case FieldKind::Text: {
        if (kind == Kind::String) {
            QString text;
            if (!reader.readString(&text))
                return false;
            if (f.kind == FieldKind::Text)
                *static_cast<QString *>(f.member(record)) = std::move(text);
            else if (f.kind == FieldKind::Int)
                *static_cast<int *>(f.member(record)) = integerFromText<int>(text);
            else
                *static_cast<qint64 *>(f.member(record)) = integerFromText<qint64>(text);
            return true;
        }
        QJsonValue value;
        if (kind == Kind::Object || kind == Kind::Array) {
            if (!reader.skipValue())
                return false;
            value = QJsonValue(kind == Kind::Object ? QJsonValue::Object : QJsonValue::Array);
        } else if (!reader.readScalar(&value)) {
            return false;
        }
        return readPlainField(f, record, value);
    }
    case FieldKind::Value:
    case FieldKind::ValueList: {
        QJsonValue value;
        if (kind == Kind::Object || kind == Kind::Array) {
            // Kept as received: the value's own text, parsed as QJsonDocument parses it.
            QByteArrayView text;
            if (!reader.skipValueText(&text))
                return false;
            const QJsonDocument doc = QJsonDocument::fromJson(text.toByteArray());
            value = kind == Kind::Object ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        } else if (!reader.readScalar(&value)) {
            return false;
        }
        f.read(record, value);
        return true;
    }
    default:
        return f.readStream(record, reader);
    }
}

bool streamObject(const RecordMeta &meta, void *record, JsonPullReader &reader)
{
    const std::vector<KeySlot> &keyed = keySlots(meta);
    const size_t keyCount = keyed.size();
    if (keyCount > 64 || !reader.enterObject())
        return reader.fail();
    quint64 seen = 0;
    size_t next = 0;
    QByteArrayView key;
    bool escaped = false;
    while (reader.nextKey(&key, &escaped)) {
        // A key with escapes may spell a field's key: left to QJsonDocument.
        if (escaped)
            return reader.fail();
        size_t at = keyCount;
        for (size_t tried = 0; tried < keyCount; ++tried) {
            const size_t i = next + tried < keyCount ? next + tried : next + tried - keyCount;
            const QLatin1String text = keyed[i].text;
            if (text.size() == key.size() && std::memcmp(text.data(), key.data(), size_t(key.size())) == 0) {
                at = i;
                break;
            }
        }
        if (at == keyCount) {
            if (!reader.skipValue())
                return false;
            continue;
        }
        // QJsonDocument keeps the last of repeated keys; a key read by two fields is read
        // from the parsed object: both left to it.
        if ((seen & (quint64(1) << at)) != 0 || keyed[at].fields.size() != 1)
            return reader.fail();
        seen |= quint64(1) << at;
        next = at + 1 < keyCount ? at + 1 : 0;
        const Kind kind = reader.peek();
        if (kind == Kind::None)
            return false;
        if (kind == Kind::Null) {
            if (!reader.skipValue())
                return false;
            continue;
        }
        if (!streamField(*keyed[at].fields.front(), record, reader, kind))
            return false;
    }
    return !reader.failed();
}

} // namespace

int RecordMapper::toInt(const QJsonValue &value)
{
    return integerFrom<int>(value);
}

qint64 RecordMapper::toLong(const QJsonValue &value)
{
    return integerFrom<qint64>(value);
}

QString RecordMapper::toText(const QJsonValue &value)
{
    return textFrom(value);
}

bool RecordMapper::isRecordValue(const QJsonValue &value)
{
    if (value.isObject())
        return true;
    return value.isString() && QJsonDocument::fromJson(value.toString().toUtf8()).isObject();
}

void RecordMapper::readInto(const RecordMeta &meta, void *record, const QJsonValue &value)
{
    QJsonObject object;
    if (value.isObject()) {
        object = value.toObject();
    } else if (value.isString()) {
        // A record sent as JSON text.
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        if (!doc.isObject())
            return;
        object = doc.object();
    } else {
        return;
    }
    // One walk of the object. Its keys are compared as the CBOR texts the object holds; the
    // slots are sorted as objects keep their keys, so the search for a key usually starts at
    // its slot. A key no field reads costs one pass over the slots.
    const std::vector<KeySlot> &keyed = keySlots(meta);
    const size_t keyCount = keyed.size();
    if (keyCount == 0)
        return;
    const QCborMap keys = QCborMap::fromJsonObject(object);
    size_t next = 0;
    auto entry = object.constBegin();
    for (auto it = keys.constBegin(), end = keys.constEnd(); it != end; ++it, ++entry) {
        const QCborValue key = it.key();
        for (size_t tried = 0; tried < keyCount; ++tried) {
            const size_t at = next + tried < keyCount ? next + tried : next + tried - keyCount;
            if (keyed[at].key == key) {
                for (const FieldMeta *f : keyed[at].fields)
                    readField(*f, record, *entry);
                next = at + 1 < keyCount ? at + 1 : 0;
                break;
            }
        }
    }
}

bool RecordMapper::streamRecord(const RecordMeta &meta, JsonPullReader &reader, RecordSink sink, bool always)
{
    switch (reader.peek()) {
    case Kind::Object:
        return streamObject(meta, sink.make(sink.context), reader);
    case Kind::String: {
        QString text;
        if (!reader.readString(&text))
            return false;
        return streamRecordText(meta, reader, text.toUtf8(), sink, always);
    }
    case Kind::None:
        return false;
    default:
        if (!reader.skipValue())
            return false;
        if (always)
            sink.make(sink.context);
        return true;
    }
}

bool RecordMapper::streamList(const RecordMeta &meta, JsonPullReader &reader, RecordSink sink)
{
    if (!reader.enterArray())
        return false;
    while (reader.nextElement()) {
        if (!streamRecord(meta, reader, sink, true))
            return false;
    }
    return !reader.failed();
}

QJsonObject RecordMapper::writeObject(const RecordMeta &meta, const void *record, KeyStyle style)
{
    QJsonObject out;
    for (const FieldMeta &f : meta.fields) {
        QJsonValue v = f.write(record, style);
        if (v.isUndefined())
            continue;
        out.insert(style == KeyStyle::FieldNames ? f.name : f.key, v);
    }
    return out;
}

QByteArray RecordMapper::jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
