#include "core/model/RecordMapper.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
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

template <class I>
I integerFrom(const QJsonValue &value)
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
            return integerFrom<I>(QJsonValue(whole));
        const double d = text.toDouble(&ok);
        return ok ? clampedFromDouble<I>(d) : 0;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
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
    if (object.size() < qsizetype(meta.fields.size())) {
        // Replies usually send fewer keys than the record has fields: walk the object once
        // rather than looking up every field.
        for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
            const FieldMeta *f = meta.byKey.value(it.key());
            if (!f)
                continue;
            const QJsonValue v = it.value();
            if (!v.isNull())
                f->read(record, v);
        }
        return;
    }
    for (const FieldMeta &f : meta.fields) {
        const QJsonValue v = object.value(f.key);
        if (v.isUndefined() || v.isNull())
            continue;
        f.read(record, v);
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
