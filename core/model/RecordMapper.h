#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

#include "core/model/RecordMeta.h"

class JsonPullReader;

// The one key-value mapper between reply JSON and records, driven by RecordMeta.
//
// Reading: a text value is first read as JSON text; a value that is then no object leaves
// every field empty; null and missing keys leave a field empty (0, null text, no array,
// no record); numbers given as text are read as numbers and numbers given for texts become
// their decimal text; keys no field names are ignored.
// Writing: every field with a value, integers always; absent texts, arrays and records
// are left out.
class RecordMapper
{
public:
    static void readInto(const RecordMeta &meta, void *record, const QJsonValue &value);
    static QJsonObject writeObject(const RecordMeta &meta, const void *record, KeyStyle style);

    // Whether a value is an object or the JSON text of one.
    static bool isRecordValue(const QJsonValue &value);

    // Conversions of one value to a field's kind.
    static int toInt(const QJsonValue &value);
    static qint64 toLong(const QJsonValue &value);
    static QString toText(const QJsonValue &value);

    // A record from any value; none when there is no value (undefined or null).
    template <class T>
    static std::optional<T> fromValue(const QJsonValue &value)
    {
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        T record;
        readInto(recordMeta<T>(), &record, value);
        return record;
    }

    // A record from an object (or JSON text), fields empty where the value gives nothing.
    template <class T>
    static T fromJson(const QJsonValue &value)
    {
        T record;
        readInto(recordMeta<T>(), &record, value);
        return record;
    }

    // One record per element, in order; an element that is no object gives an empty record.
    template <class T>
    static QList<T> listFromArray(const QJsonArray &array)
    {
        QList<T> out;
        out.reserve(array.size());
        const RecordMeta &meta = recordMeta<T>();
        for (const QJsonValue &element : array) {
            out.emplace_back();
            readInto(meta, &out.back(), element);
        }
        return out;
    }

    template <class T>
    static QJsonObject toJson(const T &record, KeyStyle style = KeyStyle::FieldNames)
    {
        return writeObject(recordMeta<T>(), &record, style);
    }

    // The record as indented UTF-8 JSON text under its own field names: what screens send
    // as one form field ("p.q.k", "p.str1").
    template <class T>
    static QByteArray toJsonText(const T &record)
    {
        return jsonText(toJson(record, KeyStyle::FieldNames));
    }

    static QByteArray jsonText(const QJsonObject &object);

    // The stream path: records read straight from JSON text as the functions above read the
    // same text once parsed, without building its values. Each returns false when the reader
    // stopped (on text it leaves to QJsonDocument); the caller then reads the parsed text.
    // A sink makes the record to fill and gives its address.
    struct RecordSink
    {
        void *(*make)(void *context);
        void *context;
    };
    // The value at the reader: an object or the JSON text of one is read into a record. With
    // `always` a record is made whatever the value (as fromJson); without, only for those
    // two (as a nested record field).
    static bool streamRecord(const RecordMeta &meta, JsonPullReader &reader, RecordSink sink, bool always);
    // The array at the reader, one record per element (as listFromArray).
    static bool streamList(const RecordMeta &meta, JsonPullReader &reader, RecordSink sink);

    template <class T>
    static bool listFromStream(JsonPullReader &reader, QList<T> *out)
    {
        const RecordSink sink{[](void *list) -> void * {
                                  auto *records = static_cast<QList<T> *>(list);
                                  records->emplace_back();
                                  return &records->back();
                              },
                              out};
        return streamList(recordMeta<T>(), reader, sink);
    }
};
