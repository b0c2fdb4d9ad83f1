/*
 * Turns a pointer to a record's member into the FieldMeta entry that RecordMapper works from.
 * fieldOf picks the FieldCodec for the member's type at compile time and wraps its functions in
 * lambdas that take the record as void*, so one mapper serves every described class. The macros
 * gather these entries into a static RecordMeta, handed out by RecordTraits<Class>::meta(). The
 * codecs for nested records and lists call back into RecordMapper with the nested class's meta,
 * which is how nesting recurses.
 */
#pragma once

// Building blocks of the record descriptions; included only by the files that describe
// record classes (core/model/*Records.cpp).

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>
#include <type_traits>
#include <utility>

#include "core/model/JsonPullReader.h"
#include "core/model/RecordMapper.h"
#include "core/model/RecordMeta.h"

// How one kind of member is read from and written to JSON.
template <class V>
struct FieldCodec;

template <>
struct FieldCodec<int>
{
    static constexpr FieldKind kind = FieldKind::Int;
    static constexpr const RecordMeta *(*element)() = nullptr;
    // Out-of-range numbers are clamped and decimals cut: 3000000000 is stored as 2147483647 and
    // the text "12.7" as 12.
    static void read(int &f, const QJsonValue &v) { f = RecordMapper::toInt(v); }
    static QJsonValue write(const int &f, KeyStyle) { return f; }
};

template <>
struct FieldCodec<qint64>
{
    static constexpr FieldKind kind = FieldKind::Long;
    static constexpr const RecordMeta *(*element)() = nullptr;
    // A whole number does not pass through double, so 9007199254740993 keeps its last digit.
    static void read(qint64 &f, const QJsonValue &v) { f = RecordMapper::toLong(v); }
    static QJsonValue write(const qint64 &f, KeyStyle) { return f; }
};

template <>
struct FieldCodec<QString>
{
    static constexpr FieldKind kind = FieldKind::Text;
    static constexpr const RecordMeta *(*element)() = nullptr;
    static void read(QString &f, const QJsonValue &v) { f = RecordMapper::toText(v); }
    static QJsonValue write(const QString &f, KeyStyle)
    {
        // Undefined makes writeObject drop the key, so a null text is left out while an empty but
        // non-null one is still written as "".
        return f.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(f);
    }
};

template <>
struct FieldCodec<QJsonValue>
{
    static constexpr FieldKind kind = FieldKind::Value;
    static constexpr const RecordMeta *(*element)() = nullptr;
    static void read(QJsonValue &f, const QJsonValue &v) { f = v; }
    static QJsonValue write(const QJsonValue &f, KeyStyle) { return f; }
};

template <>
struct FieldCodec<std::optional<QJsonArray>>
{
    static constexpr FieldKind kind = FieldKind::ValueList;
    static constexpr const RecordMeta *(*element)() = nullptr;
    static void read(std::optional<QJsonArray> &f, const QJsonValue &v)
    {
        // Anything but an array leaves the field as it was; an empty array does set it, and is
        // later written as [].
        if (v.isArray())
            f = v.toArray();
    }
    static QJsonValue write(const std::optional<QJsonArray> &f, KeyStyle)
    {
        return f ? QJsonValue(*f) : QJsonValue(QJsonValue::Undefined);
    }
};

template <class R>
struct FieldCodec<std::optional<R>>
{
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr const RecordMeta *(*element)() = [] { return &recordMeta<R>(); };
    // A nested record takes an object (or its JSON text); anything else leaves it absent,
    // so screens fall back as they do for a missing one.
    static void read(std::optional<R> &f, const QJsonValue &v)
    {
        // readInto returns silently on other values, so without this test the emplace below would
        // turn a 5 into a present but empty record.
        if (!RecordMapper::isRecordValue(v))
            return;
        // Starts from a fresh record, so keys missing from the value cannot keep contents of an
        // earlier one.
        f.emplace();
        RecordMapper::readInto(recordMeta<R>(), &*f, v);
    }
    static bool readStream(std::optional<R> &f, JsonPullReader &reader)
    {
        // With `always` false, streamRecord calls the sink only once it has found an object or a
        // text starting with one, so other values leave the field absent. When the reader stops
        // midway, the record may already exist half filled.
        return RecordMapper::streamRecord(
            recordMeta<R>(), reader,
            {[](void *field) -> void * { return &static_cast<std::optional<R> *>(field)->emplace(); }, &f},
            false);
    }
    static QJsonValue write(const std::optional<R> &f, KeyStyle style)
    {
        if (!f)
            return QJsonValue(QJsonValue::Undefined);
        return RecordMapper::writeObject(recordMeta<R>(), &*f, style);
    }
};

// More specialised than the std::optional<R> codec above, so the compiler prefers it for lists.
template <class R>
struct FieldCodec<std::optional<QList<R>>>
{
    static constexpr FieldKind kind = FieldKind::RecordList;
    // A function rather than a reference: a class holding a list of itself would otherwise
    // re-enter the initialisation of its own static meta.
    static constexpr const RecordMeta *(*element)() = [] { return &recordMeta<R>(); };
    static void read(std::optional<QList<R>> &f, const QJsonValue &v)
    {
        // Elements that are no records still count: [null, 5] gives two empty records.
        if (v.isArray())
            f = RecordMapper::listFromArray<R>(v.toArray());
    }
    static bool readStream(std::optional<QList<R>> &f, JsonPullReader &reader)
    {
        // A value of another kind must still be consumed, since the reader expects exactly one
        // value to be read or skipped after each key.
        if (reader.peek() != JsonPullReader::Kind::Array)
            return reader.skipValue();
        // Filled apart and moved in at the end, so a reader that stops midway leaves the field
        // untouched.
        QList<R> list;
        if (!RecordMapper::listFromStream(reader, &list))
            return false;
        f = std::move(list);
        return true;
    }
    static QJsonValue write(const std::optional<QList<R>> &f, KeyStyle style)
    {
        if (!f)
            return QJsonValue(QJsonValue::Undefined);
        QJsonArray out;
        for (const R &r : *f)
            out.append(RecordMapper::writeObject(recordMeta<R>(), &r, style));
        return out;
    }
};

// The member pointer is a template argument, so the lambdas capture nothing and convert to plain
// function pointers. `name` and `key` must outlive the meta, as QLatin1String keeps only their
// address; string literals do.
template <class R, auto M>
FieldMeta fieldOf(const char *name, const char *key = nullptr)
{
    using V = std::remove_cvref_t<decltype(std::declval<R &>().*M)>;
    using C = FieldCodec<V>;
    // `readStream` is chosen with if constexpr because the plain codecs have no such function;
    // their fields get null, and the mapper's stream path handles those kinds itself.
    return FieldMeta{
        QLatin1String(name),
        QLatin1String(key ? key : name),
        C::kind,
        C::element,
        [](void *r) -> void * { return &(static_cast<R *>(r)->*M); },
        [](const void *r) -> const void * { return &(static_cast<const R *>(r)->*M); },
        [](void *r, const QJsonValue &v) { C::read(static_cast<R *>(r)->*M, v); },
        [](const void *r, KeyStyle s) { return C::write(static_cast<const R *>(r)->*M, s); },
        []() -> bool (*)(void *, JsonPullReader &) {
            if constexpr (C::kind == FieldKind::Record || C::kind == FieldKind::RecordList)
                return [](void *r, JsonPullReader &reader) { return C::readStream(static_cast<R *>(r)->*M, reader); };
            else
                return nullptr;
        }(),
    };
}

// Inside EXH_DESCRIBE: a field read from its own name, from a renamed key, or `lId` from "id".
#define FIELD(f) fieldOf<R, &R::f>(#f)
#define FIELD_KEY(f, key) fieldOf<R, &R::f>(#f, key)
// Read from "id"; written as "lId" with KeyStyle::FieldNames and as "id" with KeyStyle::ReplyKeys.
#define ID_FIELD FIELD_KEY(lId, "id")

// The static is built on the first call and keeps one address per class, which the mapper's
// per-thread slot cache uses as its key. The alias R is what the FIELD macros refer to, so they
// work only among these arguments. The empty last argument leaves the table name empty, so
// isTable() is false.
#define EXH_DESCRIBE(Class, ...)                                                           \
    const RecordMeta &RecordTraits<Class>::meta()                                          \
    {                                                                                      \
        using R = Class;                                                                   \
        static const RecordMeta meta{QLatin1String(#Class), {__VA_ARGS__}, {}};            \
        return meta;                                                                       \
    }

// A table record: also names its table, its key column and the key's default.
#define EXH_DESCRIBE_TABLE(Class, tableName, key, keyDefault, ...)                         \
    const RecordMeta &RecordTraits<Class>::meta()                                          \
    {                                                                                      \
        using R = Class;                                                                   \
        static const RecordMeta meta{                                                      \
            QLatin1String(#Class),                                                         \
            {__VA_ARGS__},                                                                 \
            {QLatin1String(tableName), QLatin1String(key), QLatin1String(keyDefault)}};    \
        return meta;                                                                       \
    }

// A page record: `total`, `ts` and `list` of the element class it names.
#define EXH_DESCRIBE_PAGE(Class) EXH_DESCRIBE(Class, FIELD(total), FIELD(ts), FIELD(list))
