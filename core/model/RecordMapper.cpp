#include "core/model/RecordMapper.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>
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
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return integerFrom<I, QJsonValue>(QJsonValue(whole));
        const double d = text.toDouble(&ok);
        return ok ? clampedFromDouble<I>(d) : 0;
    }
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
    std::vector<const FieldMeta *> fields;
};

std::vector<KeySlot> keySlotsOf(const RecordMeta &meta)
{
    std::vector<KeySlot> keyed;
    for (const FieldMeta &f : meta.fields) {
        const QCborValue key(f.key);
        auto slot = std::find_if(keyed.begin(), keyed.end(), [&key](const KeySlot &s) { return s.key == key; });
        if (slot == keyed.end())
            keyed.push_back({key, {&f}});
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
    switch (f.kind) {
    case FieldKind::Int:
        *static_cast<int *>(f.member(record)) = integerFrom<int>(value);
        return;
    case FieldKind::Long:
        *static_cast<qint64 *>(f.member(record)) = integerFrom<qint64>(value);
        return;
    case FieldKind::Text:
        *static_cast<QString *>(f.member(record)) = textFrom(value);
        return;
    default:
        f.read(record, QJsonValue(value));
        return;
    }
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
