#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A search condition as field names, operators and bound values. Nothing of it becomes
// SQL text except field names checked against the record class and the fixed operators.
class TableCondition
{
public:
    struct Term
    {
        QString field;
        QString op; // "=", "!=", "<", "<=", ">", ">=", "LIKE"
        QVariant value;
    };

    TableCondition() = default;
    static TableCondition where(const QString &field, const QVariant &value,
                                const QString &op = QStringLiteral("="));
    TableCondition &andWhere(const QString &field, const QVariant &value,
                             const QString &op = QStringLiteral("="));

    bool isEmpty() const { return m_terms.isEmpty(); }
    const QList<Term> &terms() const { return m_terms; }

private:
    QList<Term> m_terms;
};

// The order of a search: one field, ascending unless told otherwise.
struct TableOrder
{
    QString field;
    bool descending = false;
};
