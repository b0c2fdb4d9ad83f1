#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A query for objects of one class: every constraint must hold. Against the service by
// default, or against the objects pinned locally under one pin name.
class BaasQuery
{
public:
    struct Constraint
    {
        enum Kind { EqualTo, ContainedIn };
        Kind kind;
        QString key;
        QVariantList values; // one value for EqualTo
    };

    explicit BaasQuery(const QString &className);

    BaasQuery &whereEqualTo(const QString &key, const QVariant &value);
    BaasQuery &whereContainedIn(const QString &key, const QVariantList &values);
    BaasQuery &whereContainedIn(const QString &key, const QStringList &values);
    BaasQuery &fromPin(const QString &pinName);
    // 0 means no limit.
    BaasQuery &setLimit(int limit);

    QString className() const { return m_className; }
    const QList<Constraint> &constraints() const { return m_constraints; }
    bool isLocal() const { return m_local; }
    QString pinName() const { return m_pinName; }
    int limit() const { return m_limit; }

private:
    QString m_className;
    QList<Constraint> m_constraints;
    bool m_local = false;
    QString m_pinName;
    int m_limit = 0;
};
