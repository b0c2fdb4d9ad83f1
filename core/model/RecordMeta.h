#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QLatin1String>

#include <vector>

// The one description of every record class: its fields in declaration order, each with
// its kind, the reply key it is read from, the nested record class and the accessors the
// mapper and the table layer go through. Classes are described in core/model/*Records.cpp.

enum class FieldKind
{
    Int,        // int
    Long,       // qint64
    Text,       // QString, null when absent
    Record,     // std::optional<R>
    RecordList, // std::optional<QList<R>>
    ValueList,  // std::optional<QJsonArray>, plain values as received
    Value,      // QJsonValue, undefined when absent
};

// Which names a record is written with: its own field names (what screens send to the
// back end) or the reply keys with their renames (what reads back into the same record).
enum class KeyStyle
{
    FieldNames,
    ReplyKeys,
};

struct RecordMeta;
class JsonPullReader;

struct FieldMeta
{
    QLatin1String name;
    QLatin1String key;
    FieldKind kind;
    // The nested record class of Record and RecordList fields, else null.
    const RecordMeta *(*element)();
    // Pointer to the member inside a record: int*, qint64*, QString* ... by kind.
    void *(*member)(void *record);
    const void *(*constMember)(const void *record);
    // JSON to field by the reading rules; a null or undefined value leaves the field as is.
    void (*read)(void *record, const QJsonValue &value);
    // Field to JSON; undefined when the field has no value to write.
    QJsonValue (*write)(const void *record, KeyStyle style);
    // Record and RecordList fields: the value at the reader (not null) read as `read` reads
    // the same value; false when the reader stopped. Null for the other kinds.
    bool (*readStream)(void *record, JsonPullReader &reader);
};

struct TableMeta
{
    QLatin1String tableName;
    QLatin1String primaryKey;
    // Default of the key column; empty when none is declared.
    QLatin1String keyDefault;
};

struct RecordMeta
{
    RecordMeta(QLatin1String className, std::vector<FieldMeta> fields, TableMeta table = {});
    RecordMeta(const RecordMeta &) = delete; // byKey points into fields
    RecordMeta &operator=(const RecordMeta &) = delete;

    QLatin1String className;
    std::vector<FieldMeta> fields;
    TableMeta table{QLatin1String(), QLatin1String(), QLatin1String()};
    // Reply key to field, for walking a reply object once.
    QHash<QString, const FieldMeta *> byKey;

    bool isTable() const { return !table.tableName.isEmpty(); }
    const FieldMeta *field(QLatin1String name) const;
    const FieldMeta *field(const QString &name) const;
    const FieldMeta *primaryKeyField() const;
};

// Specialised once per record class (EXH_RECORD below, defined by EXH_DESCRIBE).
template <class T>
struct RecordTraits;

#define EXH_RECORD(Class)                                                                  \
    template <>                                                                            \
    struct RecordTraits<Class>                                                             \
    {                                                                                      \
        static const RecordMeta &meta();                                                   \
    };

template <class T>
const RecordMeta &recordMeta()
{
    return RecordTraits<T>::meta();
}
