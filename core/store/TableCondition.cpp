/*
 * Collects the terms of a search in call order without checking them; TableStore checks fields and
 * operators when it builds the SQL, and binds the values in this same order.
 */
#include "core/store/TableCondition.h"

TableCondition TableCondition::where(const QString &field, const QVariant &value, const QString &op)
{
    TableCondition c;
    c.andWhere(field, value, op);
    return c;
}

TableCondition &TableCondition::andWhere(const QString &field, const QVariant &value, const QString &op)
{
    m_terms.append(Term{field, op, value});
    return *this;
}
