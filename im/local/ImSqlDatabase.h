/*
 * Owns a database connection for the lifetime of the object; test isOpen() after construction,
 * since a failed open does not throw.
 */
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One SQLite file on its own connection; statements with bound values.
class ImSqlDatabase
{
public:
    explicit ImSqlDatabase(const QString &path);
    ~ImSqlDatabase();
    // A copy would share the connection name, and the first destructor would remove the connection
    // for both.
    ImSqlDatabase(const ImSqlDatabase &) = delete;
    ImSqlDatabase &operator=(const ImSqlDatabase &) = delete;

    bool isOpen() const { return m_open; }
    bool exec(const QString &sql, const QVariantList &binds = {});
    QList<QVariantList> select(const QString &sql, const QVariantList &binds = {}) const;
    bool transaction();
    bool commit();

private:
    // Name of the connection in Qt's registry; handles are fetched with it when needed.
    QString m_connection;
    bool m_open = false;
};
