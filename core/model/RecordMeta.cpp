#include "core/model/RecordMeta.h"

#include <QString>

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
    return isTable() ? field(table.primaryKey) : nullptr;
}
