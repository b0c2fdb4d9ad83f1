/*
 * Runs SQL on one SQLite file through a named Qt connection. The constructor opens the connection,
 * and the methods look it up by name for each call. If opening failed, exec(), transaction() and
 * commit() return false and select() returns no rows. Statement failures are logged and reported
 * the same way, without exceptions.
 */
#include "im/local/ImSqlDatabase.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

// Values are bound by position, so their order must follow the "?" marks of the statement. Binding
// has to come after prepare().
bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    if (!query.prepare(sql)) {
        qWarning() << "im sql prepare failed:" << query.lastError().text() << sql;
        return false;
    }
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << "im sql failed:" << query.lastError().text() << sql;
        return false;
    }
    return true;
}

} // namespace

ImSqlDatabase::ImSqlDatabase(const QString &path)
{
    static std::atomic<int> counter{0};
    // Connection names are global to the process, and adding a second connection under a used name
    // would replace the first. The atomic counter keeps the names distinct.
    m_connection = QStringLiteral("im-sqlite-%1").arg(++counter);
    // SQLite creates a missing file but not its directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    m_open = db.open();
    if (!m_open) {
        qWarning() << "im sql open failed:" << db.lastError().text() << path;
        return;
    }
    // Every change is its own statement; a write-ahead log keeps them cheap.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // With a write-ahead log this setting syncs at checkpoints instead of at each commit: a power
    // cut may lose the latest commits but leaves the file consistent.
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

ImSqlDatabase::~ImSqlDatabase()
{
    {
        // The handle lives in its own scope because removeDatabase() needs the last handle gone.
        // Passing false avoids opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool ImSqlDatabase::exec(const QString &sql, const QVariantList &binds)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return prepareAndRun(query, sql, binds);
}

// An empty list means no match or a failure; the log tells them apart.
QList<QVariantList> ImSqlDatabase::select(const QString &sql, const QVariantList &binds) const
{
    QList<QVariantList> rows;
    if (!m_open)
        return rows;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Rows are read once from first to last, so the query need not cache them.
    query.setForwardOnly(true);
    if (!prepareAndRun(query, sql, binds))
        return rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

// Calls to exec() between this and commit() use the same connection and so belong to the
// transaction.
bool ImSqlDatabase::transaction()
{
    return m_open && QSqlDatabase::database(m_connection, false).transaction();
}

bool ImSqlDatabase::commit()
{
    return m_open && QSqlDatabase::database(m_connection, false).commit();
}
