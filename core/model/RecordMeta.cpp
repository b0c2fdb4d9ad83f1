/*
 * Indexes a record class's fields by reply key and finds them by their own name with a linear
 * scan.
 */
#include "core/model/RecordMeta.h"

#include <QString>

RecordMeta::RecordMeta(QLatin1String className, std::vector<FieldMeta> fields, TableMeta table)
    : className(className)
    , fields(std::move(fields))
    , table(table)
{
    // Walks the member, as the parameter of that name has been moved from. Resizing `fields` later
    // would leave these pointers dangling.
    for (const FieldMeta &f : this->fields)
        byKey.insert(QString(f.key), &f);
}

const FieldMeta *RecordMeta::field(QLatin1String name) const
{
    for (const FieldMeta &f : fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

const FieldMeta *RecordMeta::field(const QString &name) const
{
    for (const FieldMeta &f : fields) {
        if (name == f.name)
            return &f;
    }
    return nullptr;
}

const FieldMeta *RecordMeta::primaryKeyField() const
{
    // Also null when no field's own name equals the declared key column.
    return isTable() ? field(table.primaryKey) : nullptr;
}
