/*
 * Collects query conditions through chained setters that change the query in place and return it.
 * Nothing runs here; a client reads the finished query.
 */
#include "baas/BaasQuery.h"

BaasQuery::BaasQuery(const QString &className)
    : m_className(className)
{
}

BaasQuery &BaasQuery::whereEqualTo(const QString &key, const QVariant &value)
{
    m_constraints.append({Constraint::EqualTo, key, {value}});
    return *this;
}

BaasQuery &BaasQuery::whereContainedIn(const QString &key, const QVariantList &values)
{
    m_constraints.append({Constraint::ContainedIn, key, values});
    return *this;
}

BaasQuery &BaasQuery::whereContainedIn(const QString &key, const QStringList &values)
{
    // Each text is wrapped in a variant so that both overloads store the same kind of constraint.
    QVariantList list;
    list.reserve(values.size());
    for (const QString &value : values)
        list.append(value);
    return whereContainedIn(key, list);
}

BaasQuery &BaasQuery::fromPin(const QString &pinName)
{
    m_local = true;
    m_pinName = pinName;
    return *this;
}

BaasQuery &BaasQuery::setLimit(int limit)
{
    // A negative limit becomes 0, which means unlimited: -5 gives 0.
    m_limit = qMax(0, limit);
    return *this;
}
