/*
 * Keeps records in one SQLite file, with tables, columns and statements derived from the
 * RecordMeta of each class. A table operation takes the recursive mutex, has ensureTable open the
 * file and prepare the table on first use, then binds, steps and resets a cached statement. Impl
 * holds what the operations share: the connection, the statement cache, the set of ready tables
 * and the counters. logFailure notes a damaged file, and the next ensureOpen replaces it. Batches
 * run inside savepoints, so a failure undoes them as a whole.
 */
#include "core/store/TableStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "core/store/StoreLog.h"

Q_LOGGING_CATEGORY(lcTableStore, "exh.store")

namespace {

// Looked up with the operator trimmed and in upper case, so " like " is accepted and written as
// LIKE.
const QSet<QString> &allowedOperators()
{
    static const QSet<QString> ops{QStringLiteral("="),  QStringLiteral("!="), QStringLiteral("<>"),
                                   QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral(">"),
                                   QStringLiteral(">="), QStringLiteral("LIKE")};
    return ops;
}

// The double quotes make SQLite read the name as an identifier even where it is also a keyword.
QString quoted(QLatin1String identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Gives a column in one of two forms. ALTER TABLE passes false, because SQLite cannot add a
// PRIMARY KEY column to an existing table. An integer field age becomes "age" INTEGER NOT NULL
// DEFAULT 0, while a text field name is just "name" TEXT and may hold NULL.
QString columnDefinition(const RecordMeta &meta, const FieldMeta &f, bool forTableCreation)
{
    QString def = quoted(f.name);
    const bool integer = f.kind == FieldKind::Int || f.kind == FieldKind::Long;
    def += integer ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT");
    if (forTableCreation && f.name == meta.table.primaryKey) {
        if (!meta.table.keyDefault.isEmpty())
            def += QStringLiteral(" NOT NULL DEFAULT ") + meta.table.keyDefault;
        // An integer key has the exact type INTEGER, so SQLite makes it an alias of the rowid and
        // finds a row by key without a separate index.
        def += QStringLiteral(" PRIMARY KEY");
    } else if (integer) {
        // Rows stored before a class gained the field read it as 0, like a missing key.
        def += QStringLiteral(" NOT NULL DEFAULT 0");
    }
    return def;
}

// Turns a nested field into compact JSON. An undefined value gives a null byte array, which
// bindField stores as NULL and readField later skips.
QByteArray compositeText(const FieldMeta &f, const void *record)
{
    const QJsonValue v = f.write(record, KeyStyle::ReplyKeys);
    if (v.isUndefined())
        return {};
    // A JSON document has an object or an array at its top, so a bare 5 is stored as [5], and
    // readField takes the first element out again.
    if (f.kind == FieldKind::Value) // any value, so kept inside a one-element array
        return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
}

// Whether the record has an id of its own. A malformed reply row comes without one (id 0):
// stored, it would be an empty entry in every list that reads the table, and all such rows
// would share one key.
bool hasOwnId(const RecordMeta &meta, const void *record)
{
    const FieldMeta *key = meta.primaryKeyField();
    // A class without a primary key field counts as having no id, so insertRow refuses its records
    // and merge skips them.
    if (!key)
        return false;
    switch (key->kind) {
    case FieldKind::Int:
        return *static_cast<const int *>(key->constMember(record)) > 0;
    case FieldKind::Long:
        return *static_cast<const qint64 *>(key->constMember(record)) > 0;
    // The test above 0 makes sense for integer keys alone; a key of another kind passes even when
    // it is empty.
    default:
        return true;
    }
}

// Resets a cached statement when the operation using it ends.
struct StatementUse
{
    sqlite3_stmt *stmt;
    // SQLite refuses new bindings on a statement that was stepped and not reset, so a cached
    // statement must be reset before its next use. The reset also ends its read of the file, and
    // clearing the bindings frees the copied texts.
    ~StatementUse()
    {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
};

} // namespace

// The state and the working steps behind the public class. These methods take no lock themselves;
// the caller must already hold mutex.
struct TableStore::Impl
{
    QString directory;
    sqlite3 *db = nullptr;
    int damage = SQLITE_OK; // set when a statement finds the file damaged
    // Recursive, because the work given to transaction() calls the store's locking methods again
    // on the same thread.
    std::recursive_mutex mutex;
    // Compiled statements by their SQL text. The cache owns them until closeDb finalises them, so
    // users reset them and never finalise them.
    QHash<QString, sqlite3_stmt *> statements;
    // Tables already created, extended and swept on this connection; ensureTable returns early for
    // them.
    QSet<QString> readyTables;
    // The statements every row of a merge runs, built once per class.
    struct KeyedSql
    {
        QString exists, remove, insert;
    };
    // Keyed by the address of the RecordMeta, as are the two hashes of counters below, so a class
    // has to pass the same long-lived object each time.
    QHash<const RecordMeta *, KeyedSql> keyedSql;
    QThreadPool queue;
    // Versions: one counter for the store; a table's version is the count at its last write,
    // or at the last change of folder when that came later.
    quint64 writes = 0;
    quint64 reopenedAt = 0;
    QHash<const RecordMeta *, quint64> writtenAt;
    QHash<const RecordMeta *, quint64> reads;

    // Called before the write is tried, so a failed write raises the version too: with the counter
    // at 7, the next insert sets its table to 8 whether or not the row was stored.
    void wrote(const RecordMeta &meta) { writtenAt.insert(&meta, ++writes); }
    void read(const RecordMeta &meta) { ++reads[&meta]; }

    QString path() const { return QDir(directory).filePath(TableStore::fileName()); }

    int openAt(const QString &file)
    {
        int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) // reading the schema finds a file that is no database
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a connection even when opening fails, and it has to be
            // closed. The null pointer then lets a later ensureOpen try again.
            sqlite3_close(db);
            db = nullptr;
        }
        return rc;
    }

    // Connects on demand: after close(), a change of folder or a failed attempt, the next
    // operation opens the file in the current directory. Returns at once when a connection exists.
    bool ensureOpen()
    {
        if (damage != SQLITE_OK) {
            // closeDb resets damage, so the code is saved first for the log line in moveAside.
            // With db null again, the steps below open a fresh file.
            const int rc = damage;
            closeDb();
            moveAside(path(), rc);
        }
        if (db)
            return true;
        if (!QDir().mkpath(directory)) {
            qCWarning(lcTableStore, "cannot create the database folder %s", qPrintable(directory));
            return false;
        }
        const QString file = path();
        int rc = openAt(file);
        // Only a file that is unreadable as a database is moved away, and then opened once more,
        // which creates an empty one. Other errors, such as a refused permission, leave the file
        // in its place and fail the operation.
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
            moveAside(file, rc);
            rc = openAt(file);
        }
        if (rc != SQLITE_OK) {
            qCWarning(lcTableStore, "cannot open the local database %s: %s", qPrintable(file),
                      sqlite3_errstr(rc));
            return false;
        }
        return true;
    }

    void moveAside(const QString &file, int rc)
    {
        // QFile::rename does not overwrite an existing file, so the name carries the UTC time down
        // to the millisecond to stay apart from files moved aside earlier.
        const QString aside = file + QStringLiteral(".corrupt-")
                            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        // If renaming fails, the file is deleted instead, because the path has to be free for the
        // new database.
        const bool moved = QFile::rename(file, aside) || QFile::remove(file);
        qCWarning(lcTableStore, "local database %s is unreadable (%s); %s, starting with empty tables",
                  qPrintable(file), sqlite3_errstr(rc),
                  moved ? qPrintable(QStringLiteral("moved aside to ") + aside) : "could not move it aside");
        // SQLite finds a rollback journal by the name of its database, so the old file's journal
        // must not be left beside the new one.
        QFile::remove(file + QStringLiteral("-journal"));
    }

    void closeDb()
    {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalised statements.
        for (sqlite3_stmt *stmt : std::as_const(statements))
            sqlite3_finalize(stmt);
        statements.clear();
        // The next file may be a different or an empty one, so the tables have to pass through
        // ensureTable again.
        readyTables.clear();
        keyedSql.clear();
        if (db)
            sqlite3_close(db);
        db = nullptr;
        damage = SQLITE_OK;
    }

    // A failure that means the file itself is damaged: the next operation starts again with
    // a fresh file. Not at once: the failing operation still holds its statement.
    void checkDamage(int rc)
    {
        // The low byte of an extended code is the primary code: 267 is 256 + 11, and 267 & 0xff
        // gives 11, which is SQLITE_CORRUPT.
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
            damage = rc;
    }

    // Must run before another SQLite call on the connection, because it reports the error of the
    // latest one. It also passes that code to checkDamage, which is how a damaged file gets
    // noticed after opening.
    void logFailure(const char *what, const RecordMeta &meta)
    {
        const int rc = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
        // SQLite has no error to report when the refusal came from the store's own checks, such as
        // a class without a key field, so its message is left out.
        if (rc == SQLITE_OK)
            qCWarning(lcTableStore, "%s on %s failed", what, meta.table.tableName.data());
        else
            qCWarning(lcTableStore, "%s on %s failed: %s", what, meta.table.tableName.data(),
                      db ? sqlite3_errmsg(db) : "no database");
        checkDamage(rc);
    }

    // Compiles a statement, or takes it from the cache. A cached one stays with the cache and is
    // only reset after use; with cache false the caller has to finalise it. Returns null when
    // SQLite rejects the text.
    sqlite3_stmt *prepare(const QString &sql, bool cache = true)
    {
        if (cache) {
            if (sqlite3_stmt *stmt = statements.value(sql))
                return stmt;
        }
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        // The persistent flag tells SQLite that the statement will be kept for long, so that it
        // does not use up the small memory pool meant for short-lived ones.
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0,
                               &stmt, &tail)
            != SQLITE_OK)
            return nullptr;
        // SQLite compiles the first statement and points tail at what follows. For "SELECT 1;
        // DELETE FROM t" the rest is " DELETE FROM t" and the text is refused, while a closing
        // semicolon or blanks pass.
        if (tail && QByteArray(tail).trimmed().size() > 0) {
            qCWarning(lcTableStore, "refused a text of more than one statement");
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (cache)
            statements.insert(sql, stmt);
        return stmt;
    }

    bool exec(const char *sql) { return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    void rollbackTo(const char *savepoint)
    {
        if (!db)
            return; // closed after damage: nothing left to undo
        // ROLLBACK TO undoes the changes but leaves the savepoint itself open. Without the RELEASE
        // after it, the transaction would stay open.
        exec(QByteArray("ROLLBACK TO ").append(savepoint).constData());
        exec(QByteArray("RELEASE ").append(savepoint).constData());
        // Tables first made inside the undone part are gone again.
        readyTables.clear();
    }

    // Brings the stored table in line with the class: creates it if missing, adds columns for
    // fields it lacks, then removes rows without an id. Columns that the class no longer has are
    // left alone. The full run happens once per table and connection, and again after rollbackTo
    // has cleared readyTables.
    bool ensureTable(const RecordMeta &meta)
    {
        if (!meta.isTable() || !ensureOpen())
            return false;
        const QString name = meta.table.tableName;
        if (readyTables.contains(name))
            return true;
        // IF NOT EXISTS leaves a table of an older shape as it is, which is why its columns are
        // compared with the fields below.
        if (!exec(TableStore::createTableStatement(meta).toUtf8().constData()))
            return false;
        QSet<QString> columns;
        sqlite3_stmt *info = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(meta.table.tableName)), false);
        if (!info)
            return false;
        // Column 1 of a table_info row is the column's name.
        while (sqlite3_step(info) == SQLITE_ROW)
            columns.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1))));
        sqlite3_finalize(info);
        for (const FieldMeta &f : meta.fields) {
            if (columns.contains(f.name))
                continue;
            const QString alter = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                      .arg(quoted(meta.table.tableName), columnDefinition(meta, f, false));
            if (!exec(alter.toUtf8().constData()))
                return false;
            qCInfo(lcTableStore, "added column %s to %s", f.name.data(), meta.table.tableName.data());
        }
        // The table counts as ready before the sweep, so a sweep that fails does not keep the
        // table from being used.
        readyTables.insert(name);
        dropRowsWithoutId(meta);
        return true;
    }

    // Rows without an id of their own that an older version stored go when the table is
    // first used. Nothing is written when there are none (the file may be read-only).
    void dropRowsWithoutId(const RecordMeta &meta)
    {
        const FieldMeta *key = meta.primaryKeyField();
        if (!key || (key->kind != FieldKind::Int && key->kind != FieldKind::Long))
            return;
        // This tail serves both the probe and the DELETE. For a table t with the key lId it reads
        // FROM "t" WHERE "lId" <= 0 OR "lId" IS NULL.
        const QString where = QStringLiteral(" FROM %1 WHERE %2 <= 0 OR %2 IS NULL")
                                  .arg(quoted(meta.table.tableName), quoted(meta.table.primaryKey));
        sqlite3_stmt *probe = prepare(QStringLiteral("SELECT 1") + where + QStringLiteral(" LIMIT 1"), false);
        if (!probe)
            return;
        const bool found = sqlite3_step(probe) == SQLITE_ROW;
        sqlite3_finalize(probe);
        if (!found)
            return;
        if (exec((QStringLiteral("DELETE") + where).toUtf8().constData()))
            qCWarning(lcTableStore, "removed %d rows without an id from %s", sqlite3_changes(db),
                      meta.table.tableName.data());
    }

    // Binds one member according to its field kind; index counts from 1, as SQLite's parameters
    // do. A null text becomes NULL and an empty one stays an empty text, so the table keeps the
    // two apart.
    static void bindField(sqlite3_stmt *stmt, int index, const FieldMeta &f, const void *record)
    {
        switch (f.kind) {
        case FieldKind::Int:
            sqlite3_bind_int64(stmt, index, *static_cast<const int *>(f.constMember(record)));
            return;
        case FieldKind::Long:
            sqlite3_bind_int64(stmt, index, *static_cast<const qint64 *>(f.constMember(record)));
            return;
        case FieldKind::Text: {
            const QString &text = *static_cast<const QString *>(f.constMember(record));
            if (text.isNull()) {
                sqlite3_bind_null(stmt, index);
            } else {
                const QByteArray utf8 = text.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes. It is needed because utf8 is
                // destroyed at the end of this block, before the statement is stepped.
                sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            return;
        }
        default: {
            const QByteArray json = compositeText(f, record);
            if (json.isNull())
                sqlite3_bind_null(stmt, index);
            else
                sqlite3_bind_text(stmt, index, json.constData(), int(json.size()), SQLITE_TRANSIENT);
            return;
        }
        }
    }

    static void readField(sqlite3_stmt *stmt, int column, const FieldMeta &f, void *record)
    {
        // Asked before the value is fetched, because fetching it as text or number may convert it,
        // after which SQLite no longer defines its type.
        const bool isNull = sqlite3_column_type(stmt, column) == SQLITE_NULL;
        switch (f.kind) {
        // The column holds 64 bits and the member an int, so values are clamped instead of
        // wrapped: 3000000000 is read as 2147483647.
        case FieldKind::Int:
            *static_cast<int *>(f.member(record)) =
                int(std::clamp<qint64>(sqlite3_column_int64(stmt, column), std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max()));
            return;
        case FieldKind::Long:
            *static_cast<qint64 *>(f.member(record)) = sqlite3_column_int64(stmt, column);
            return;
        case FieldKind::Text:
            *static_cast<QString *>(f.member(record)) =
                isNull ? QString()
                       : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                           sqlite3_column_bytes(stmt, column));
            return;
        default: {
            // The member keeps the value it had in the record that append supplied.
            if (isNull)
                return;
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            // fromRawData uses SQLite's buffer without copying it. That holds here because the
            // text is parsed at once, before the next step of the statement can invalidate it.
            const QJsonDocument doc =
                QJsonDocument::fromJson(QByteArray::fromRawData(text, sqlite3_column_bytes(stmt, column)));
            QJsonValue v;
            if (f.kind == FieldKind::Value)
                v = doc.array().isEmpty() ? QJsonValue() : doc.array().first();
            else
                v = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
            if (!v.isNull() && !v.isUndefined())
                f.read(record, v);
            return;
        }
        }
    }

    // Picks the storage type from the variant: whole numbers and booleans as INTEGER,
    // floating-point numbers as REAL, other types as their text. An invalid or null variant
    // becomes NULL, so a binding of true arrives as 1 and a missing value as NULL.
    static bool bindVariant(sqlite3_stmt *stmt, int index, const QVariant &value)
    {
        if (!value.isValid() || value.isNull())
            return sqlite3_bind_null(stmt, index) == SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
                == SQLITE_OK;
        }
        }
    }

    bool readRows(sqlite3_stmt *stmt, const RecordMeta &meta, const RowAppender &append)
    {
        const int columns = sqlite3_column_count(stmt);
        std::vector<const FieldMeta *> fieldOfColumn(columns, nullptr);
        // Columns are matched by name, not by position: those added later stand at the end of the
        // table whatever the field's place in the class, and a caller's own SELECT may choose
        // others. A column without a matching field is skipped.
        for (int i = 0; i < columns; ++i)
            fieldOfColumn[i] = meta.field(QLatin1String(sqlite3_column_name(stmt, i)));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // append supplies the record to fill. It must not run the same SQL on this store,
            // because that would rebind and reset the cached statement being stepped here.
            void *record = append();
            for (int i = 0; i < columns; ++i) {
                if (fieldOfColumn[i])
                    readField(stmt, i, *fieldOfColumn[i], record);
            }
        }
        // An error ends the loop as well, so only SQLITE_DONE means that the rows were read to the
        // end. Records appended before an error stay with the caller.
        return rc == SQLITE_DONE;
    }

    // "WHERE ..." with the condition's fields checked against the class; empty when none.
    bool whereClause(const RecordMeta &meta, const TableCondition &condition, QString *sql)
    {
        QStringList parts;
        for (const TableCondition::Term &term : condition.terms()) {
            const FieldMeta *f = meta.field(term.field);
            // bindCondition has to normalise the operator in the same way, or the two would
            // disagree about which terms take a value.
            const QString op = term.op.trimmed().toUpper();
            if (!f || !allowedOperators().contains(op)) {
                qCWarning(lcTableStore, "search on %s: unknown field or operator in condition",
                          meta.table.tableName.data());
                return false;
            }
            // In SQL a comparison with NULL by = or != matches no row, so a null value is written
            // as IS NULL or IS NOT NULL and takes no question mark. bindCondition must skip
            // exactly these terms, or later values would land on the wrong marks. With another
            // operator a null value keeps its mark and matches nothing.
            if (term.value.isNull() && (op == QLatin1String("=") || op == QLatin1String("!=") || op == QLatin1String("<>")))
                parts << quoted(f->name) + (op == QLatin1String("=") ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
            else
                parts << quoted(f->name) + QLatin1Char(' ') + op + QStringLiteral(" ?");
        }
        if (!parts.isEmpty())
            *sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
        return true;
    }

    // Returns the next free index, where search() binds its limit and offset. For a = null, b = 5
    // and c = 7, the 5 goes to mark 1, the 7 to mark 2, and the result is 3.
    static int bindCondition(sqlite3_stmt *stmt, const TableCondition &condition)
    {
        int index = 1;
        for (const TableCondition::Term &term : condition.terms()) {
            const QString op = term.op.trimmed().toUpper();
            if (term.value.isNull() && (op == QLatin1String("=") || op == QLatin1String("!=") || op == QLatin1String("<>")))
                continue;
            bindVariant(stmt, index++, term.value);
        }
        return index;
    }

    // Runs a statement whose one question mark is the primary key, as the lookup and the deletion
    // share these steps. Both SQLITE_ROW and SQLITE_DONE are successes: a row means that the
    // lookup hit, and a DELETE ends with SQLITE_DONE even when nothing matched, so deleting an
    // absent row returns true.
    bool keyedStatement(const RecordMeta &meta, const void *record, const QString &sql, const char *what,
                        int *changes = nullptr, bool *found = nullptr)
    {
        const FieldMeta *key = meta.primaryKeyField();
        if (!key || !ensureTable(meta))
            return logFailure(what, meta), false;
        sqlite3_stmt *stmt = prepare(sql);
        if (!stmt)
            return logFailure(what, meta), false;
        StatementUse use{stmt};
        bindField(stmt, 1, *key, record);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return logFailure(what, meta), false;
        if (found)
            *found = rc == SQLITE_ROW;
        if (changes)
            *changes = sqlite3_changes(db);
        return true;
    }

    // Builds the three texts on first use. For a table t with the fields lId and name, the insert
    // reads INSERT INTO "t" ("lId","name") VALUES (?,?). The marks follow the order of
    // meta.fields, so whoever binds a whole record has to walk the fields in that order.
    const KeyedSql &sqlFor(const RecordMeta &meta)
    {
        auto it = keyedSql.find(&meta);
        if (it != keyedSql.end())
            return *it;
        const QString table = quoted(meta.table.tableName);
        const QString key = quoted(meta.table.primaryKey);
        QStringList names, marks;
        for (const FieldMeta &f : meta.fields) {
            names << quoted(f.name);
            marks << QStringLiteral("?");
        }
        KeyedSql sql{QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, key),
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key),
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))};
        return *keyedSql.insert(&meta, sql);
    }

    bool existsRow(const RecordMeta &meta, const void *record, bool *found)
    {
        return keyedStatement(meta, record, sqlFor(meta).exists, "exists", nullptr, found);
    }

    bool deleteRow(const RecordMeta &meta, const void *record)
    {
        return keyedStatement(meta, record, sqlFor(meta).remove, "delete");
    }

    // A plain INSERT: when a row with the same key is already stored, it fails and the stored row
    // stays, whereas merge() would overwrite it.
    bool insertRow(const RecordMeta &meta, const void *record)
    {
        if (!hasOwnId(meta, record)) {
            qCWarning(lcTableStore, "insert into %s: a record without an id is not stored", meta.table.tableName.data());
            return false;
        }
        if (!ensureTable(meta))
            return logFailure("insert", meta), false;
        sqlite3_stmt *stmt = prepare(sqlFor(meta).insert);
        if (!stmt)
            return logFailure("insert", meta), false;
        StatementUse use{stmt};
        int index = 1;
        for (const FieldMeta &f : meta.fields)
            bindField(stmt, index++, f, record);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return logFailure("insert", meta), false;
        return true;
    }

    // The statement that inserts the whole row, or overwrites only the given fields of the row
    // stored under its key: one statement per row, as a merge writes row after row.
    QString upsertStatement(const RecordMeta &meta, const std::vector<const FieldMeta *> &fields)
    {
        // In an upsert, "excluded" names the row that the INSERT tried to store. With the key lId
        // and the field name, the text ends in ON CONFLICT("lId") DO UPDATE SET
        // "name"=excluded."name". Columns not listed keep their stored values on a conflict, while
        // a new row receives the whole record.
        QStringList sets;
        for (const FieldMeta *f : fields)
            sets << quoted(f->name) + QStringLiteral("=excluded.") + quoted(f->name);
        // With nothing but the key to write there is no column to overwrite, and an empty SET list
        // would be a syntax error.
        const QString conflict = sets.isEmpty() ? QStringLiteral(" DO NOTHING")
                                                : QStringLiteral(" DO UPDATE SET ") + sets.join(QLatin1Char(','));
        return sqlFor(meta).insert + QStringLiteral(" ON CONFLICT(") + quoted(meta.table.primaryKey) + QLatin1Char(')')
             + conflict;
    }

    // Binds every field of the record (or its key alone) and runs the prepared statement.
    bool runWithRecord(sqlite3_stmt *stmt, const RecordMeta &meta, const void *record, bool keyOnly)
    {
        StatementUse use{stmt};
        // The DELETE has a single mark for the key. The upsert has one mark per field and no more,
        // because its SET part refers to "excluded" instead of taking values again.
        if (keyOnly) {
            bindField(stmt, 1, *meta.primaryKeyField(), record);
        } else {
            int index = 1;
            for (const FieldMeta &f : meta.fields)
                bindField(stmt, index++, f, record);
        }
        return sqlite3_step(stmt) == SQLITE_DONE;
    }

    // Overwrites the named fields (all but the key when none are named) of the stored row.
    bool updateRow(const RecordMeta &meta, const void *record, const std::vector<const FieldMeta *> &fields)
    {
        const FieldMeta *key = meta.primaryKeyField();
        if (!key || !ensureTable(meta))
            return logFailure("update", meta), false;
        QStringList sets;
        for (const FieldMeta *f : fields)
            sets << quoted(f->name) + QStringLiteral(" = ?");
        // Only the key was named, or the class has no other field. This returns true without
        // checking that the row exists.
        if (sets.isEmpty())
            return true;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                .arg(quoted(meta.table.tableName), sets.join(QLatin1Char(',')),
                                     quoted(meta.table.primaryKey));
        sqlite3_stmt *stmt = prepare(sql);
        if (!stmt)
            return logFailure("update", meta), false;
        StatementUse use{stmt};
        int index = 1;
        for (const FieldMeta *f : fields)
            bindField(stmt, index++, *f, record);
        // By now index has moved past the SET marks: with two fields they took 1 and 2, and the
        // key goes to 3.
        bindField(stmt, index, *key, record);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return logFailure("update", meta), false;
        // For SQLite an UPDATE that matches no row is no error, so the count tells whether the row
        // existed. It counts matched rows, even when the new values equal the old.
        return sqlite3_changes(db) > 0;
    }

    // Turns field names into the fields that a write overwrites; an empty list means the whole
    // record. The key is left out in both cases, because it selects the row. One unknown name
    // fails the call, and out may then hold part of the list.
    bool fieldsToCopy(const RecordMeta &meta, const QStringList &names, std::vector<const FieldMeta *> *out)
    {
        out->clear();
        if (names.isEmpty()) {
            for (const FieldMeta &f : meta.fields) {
                if (f.name != meta.table.primaryKey)
                    out->push_back(&f);
            }
            return true;
        }
        for (const QString &name : names) {
            const FieldMeta *f = meta.field(name);
            if (!f) {
                qCWarning(lcTableStore, "update of %s: %s is no field of the record",
                          meta.table.tableName.data(), qPrintable(name));
                return false;
            }
            if (f->name != meta.table.primaryKey)
                out->push_back(f);
        }
        return true;
    }
};

// Touches no file: the folder and the database are created by the first operation that needs them.
TableStore::TableStore(const QString &directory)
    : d(std::make_unique<Impl>())
{
    d->directory = directory;
    d->queue.setMaxThreadCount(1); // a serial queue
}

TableStore::~TableStore()
{
    // Queued jobs may still use the store, so they finish before the connection closes. The wait
    // comes before the lock, because a job that needs the mutex would otherwise never end.
    d->queue.waitForDone();
    std::lock_guard lock(d->mutex);
    d->closeDb();
}

TableStore &TableStore::shared()
{
    static TableStore store(defaultDirectory());
    return store;
}

// The shared store may be built on the default folder first, but since nothing is opened before an
// operation, this alone creates no file there.
void TableStore::useDirectory(const QString &directory)
{
    shared().reopen(directory);
}

QString TableStore::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("db"));
}

// Lists the columns in field order, for example CREATE TABLE IF NOT EXISTS "t" ("lId" INTEGER
// PRIMARY KEY, "name" TEXT) for a class whose key has no default.
QString TableStore::createTableStatement(const RecordMeta &meta)
{
    QStringList columns;
    for (const FieldMeta &f : meta.fields)
        columns << columnDefinition(meta, f, true);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(quoted(meta.table.tableName), columns.join(QStringLiteral(", ")));
}

QString TableStore::databasePath() const
{
    std::lock_guard lock(d->mutex);
    return d->path();
}

void TableStore::reopen(const QString &directory)
{
    // Waits without holding the lock, since running jobs need it. A queued job must not call this
    // itself, because it would wait for its own end.
    waitForQueue();
    std::lock_guard lock(d->mutex);
    d->closeDb();
    d->directory = directory;
    // The tables in the new folder may hold other rows, so this raises version() for all classes
    // at once, including those not written so far.
    d->reopenedAt = ++d->writes;
}

// Does not wait for queued jobs; one that runs later opens the file again through ensureOpen.
void TableStore::close()
{
    std::lock_guard lock(d->mutex);
    d->closeDb();
}

// Jobs run one after another on the single pool thread. The lock is not held around a job, so
// calls from other threads can come between two store calls of the same job, unless it groups them
// with transaction().
void TableStore::enqueue(std::function<void()> job)
{
    d->queue.start(std::move(job));
}

void TableStore::waitForQueue()
{
    d->queue.waitForDone();
}

bool TableStore::exists(const RecordMeta &meta, const void *record)
{
    std::lock_guard lock(d->mutex);
    bool found = false;
    // A failed lookup also reads as "not there"; the log is what tells the two apart.
    return d->existsRow(meta, record, &found) && found;
}

bool TableStore::insert(const RecordMeta &meta, const void *record)
{
    std::lock_guard lock(d->mutex);
    d->wrote(meta);
    return d->insertRow(meta, record);
}

// False can mean an unknown field name, a failed statement or a key that is not stored. remove()
// differs here: it returns true for an absent key.
bool TableStore::update(const RecordMeta &meta, const void *record, const QStringList &fields)
{
    std::lock_guard lock(d->mutex);
    d->wrote(meta);
    std::vector<const FieldMeta *> copy;
    return d->fieldsToCopy(meta, fields, &copy) && d->updateRow(meta, record, copy);
}

bool TableStore::remove(const RecordMeta &meta, const void *record)
{
    std::lock_guard lock(d->mutex);
    d->wrote(meta);
    return d->deleteRow(meta, record);
}

// Deletes the rows but keeps the table itself, so its entry in readyTables stays valid.
bool TableStore::clear(const RecordMeta &meta)
{
    std::lock_guard lock(d->mutex);
    d->wrote(meta);
    if (!d->ensureTable(meta))
        return d->logFailure("clear", meta), false;
    const QString sql = QStringLiteral("DELETE FROM %1").arg(quoted(meta.table.tableName));
    if (!d->exec(sql.toUtf8().constData()))
        return d->logFailure("clear", meta), false;
    return true;
}

// A failure gives 0 as well, so a result of 0 alone does not prove that no row matches.
qint64 TableStore::count(const RecordMeta &meta, const TableCondition &condition)
{
    std::lock_guard lock(d->mutex);
    d->read(meta);
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(meta.table.tableName));
    if (!d->ensureTable(meta))
        return d->logFailure("count", meta), 0;
    if (!d->whereClause(meta, condition, &sql))
        return 0;
    sqlite3_stmt *stmt = d->prepare(sql);
    if (!stmt)
        return d->logFailure("count", meta), 0;
    StatementUse use{stmt};
    Impl::bindCondition(stmt, condition);
    if (sqlite3_step(stmt) != SQLITE_ROW)
        return d->logFailure("count", meta), 0;
    return sqlite3_column_int64(stmt, 0);
}

bool TableStore::search(const RecordMeta &meta, const TableCondition &condition,
                        const std::optional<TableOrder> &order, int offset, int count,
                        const RowAppender &append)
{
    std::lock_guard lock(d->mutex);
    d->read(meta);
    QString sql = QStringLiteral("SELECT * FROM %1").arg(quoted(meta.table.tableName));
    if (!d->ensureTable(meta))
        return d->logFailure("search", meta), false;
    if (!d->whereClause(meta, condition, &sql))
        return false;
    // A column name cannot be bound like a value, so the order field has to be one of the class's
    // own before it goes into the text.
    if (order) {
        const FieldMeta *f = meta.field(order->field);
        if (!f) {
            qCWarning(lcTableStore, "search on %s: unknown order field", meta.table.tableName.data());
            return false;
        }
        sql += QStringLiteral(" ORDER BY ") + quoted(f->name)
             + (order->descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    // The limit and offset are bound as values, so different pages of one search share a cached
    // statement.
    if (count > 0 || offset > 0)
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
    sqlite3_stmt *stmt = d->prepare(sql);
    if (!stmt)
        return d->logFailure("search", meta), false;
    StatementUse use{stmt};
    int index = Impl::bindCondition(stmt, condition);
    if (count > 0 || offset > 0) {
        // SQL takes OFFSET only together with LIMIT, so an offset alone goes with -1, which SQLite
        // reads as no limit. For the third page of ten rows, count 10 and offset 20 are bound
        // after the condition's values.
        sqlite3_bind_int64(stmt, index++, count > 0 ? count : -1);
        sqlite3_bind_int64(stmt, index, qMax(0, offset));
    }
    if (!d->readRows(stmt, meta, append))
        return d->logFailure("search", meta), false;
    return true;
}

// Runs a caller's own SELECT and fills records from the columns whose names match fields. The
// cache keeps an entry for each distinct text, so changing values belong in bindings, not in the
// statement.
bool TableStore::searchWithStatement(const RecordMeta &meta, const QString &statement,
                                     const QVariantList &bindings, const RowAppender &append)
{
    std::lock_guard lock(d->mutex);
    d->read(meta);
    if (!statement.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        qCWarning(lcTableStore, "search on %s: only a SELECT statement is taken", meta.table.tableName.data());
        return false;
    }
    if (!d->ensureTable(meta))
        return d->logFailure("search", meta), false;
    QString sql = statement;
    // With "@t" replaced, "select * from @t where lId = ?" reads from the quoted table name of the
    // class.
    sql.replace(QStringLiteral("@t"), quoted(meta.table.tableName));
    sqlite3_stmt *stmt = d->prepare(sql);
    if (!stmt)
        return d->logFailure("search by statement", meta), false;
    // SQLite treats a mark without a value as NULL, which would quietly match nothing, so a wrong
    // number of values is refused instead.
    if (sqlite3_bind_parameter_count(stmt) != bindings.size()) {
        qCWarning(lcTableStore, "search on %s: the statement takes %d values, %lld given", meta.table.tableName.data(),
                  sqlite3_bind_parameter_count(stmt), qlonglong(bindings.size()));
        return false;
    }
    StatementUse use{stmt};
    for (int i = 0; i < bindings.size(); ++i)
        Impl::bindVariant(stmt, i + 1, bindings.at(i));
    if (!d->readRows(stmt, meta, append))
        return d->logFailure("search by statement", meta), false;
    return true;
}

// Folds a batch into the table as one unit: a record is deleted, inserted or overwritten in the
// given fields, and a failing row undoes the rows before it. recordAt is asked for the indexes in
// rising order, one record at a time, so its pointer has to stay valid only until the next call.
// When two records share a key, the later one wins.
bool TableStore::merge(const RecordMeta &meta, qsizetype size,
                       const std::function<const void *(qsizetype)> &recordAt, const QStringList &fields)
{
    std::lock_guard lock(d->mutex);
    d->wrote(meta);
    std::vector<const FieldMeta *> copy;
    if (!d->fieldsToCopy(meta, fields, &copy))
        return false;
    // The table is made ready before this merge's own savepoint opens, so rolling the merge back
    // does not take a newly created table with it.
    if (!d->ensureTable(meta))
        return d->logFailure("merge", meta), false;
    // A savepoint, so a merge also nests inside transaction().
    if (!d->exec("SAVEPOINT exh_merge"))
        return d->logFailure("merge", meta), false;
    // The field is read through an int pointer, so a class that names a field "del" must declare
    // it as an int. Without such a field no record counts as deleted.
    const FieldMeta *del = meta.field(QLatin1String("del"));
    // Both statements are prepared once, before the first row, and reused for the whole batch.
    sqlite3_stmt *upsert = meta.primaryKeyField() ? d->prepare(d->upsertStatement(meta, copy)) : nullptr;
    sqlite3_stmt *remove = upsert ? d->prepare(d->sqlFor(meta).remove) : nullptr;
    if (!upsert || !remove) {
        d->rollbackTo("exh_merge");
        return d->logFailure("merge", meta), false;
    }
    qsizetype withoutId = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const void *record = recordAt(i);
        // Such a record is skipped without failing the batch: of the ids 5, 0 and 7, the first and
        // last are stored, withoutId ends at 1 and the merge returns true.
        if (!hasOwnId(meta, record)) {
            ++withoutId;
            continue;
        }
        // Only the value 1 marks a deletion. Deleting a row that was never stored succeeds too, so
        // a repeated reply does no harm.
        const bool deleted = del && *static_cast<const int *>(del->constMember(record)) == 1;
        const bool ok = deleted ? d->runWithRecord(remove, meta, record, true)
                                : d->runWithRecord(upsert, meta, record, false);
        if (!ok) {
            // The reason first: rolling back replaces SQLite's last message.
            const QByteArray reason = d->db ? QByteArray(sqlite3_errmsg(d->db)) : QByteArray("no database");
            d->rollbackTo("exh_merge");
            qCWarning(lcTableStore, "merge into %s rolled back at row %lld of %lld (%s); the stored rows are kept",
                      meta.table.tableName.data(), qlonglong(i + 1), qlonglong(size), reason.constData());
            return false;
        }
    }
    // Releasing the outermost savepoint commits to the file. Inside transaction() it only hands
    // the changes to the outer savepoint, which can still undo them.
    if (!d->exec("RELEASE exh_merge")) {
        d->logFailure("merge commit", meta);
        // A commit that fails, for instance because another connection holds the file, can leave
        // the savepoint open, so it is undone and closed here.
        d->rollbackTo("exh_merge");
        return false;
    }
    if (withoutId > 0)
        qCWarning(lcTableStore, "merge into %s left out %lld of %lld records: no id", meta.table.tableName.data(),
                  qlonglong(withoutId), qlonglong(size));
    return true;
}

// The later of the table's last write and the last change of folder. Written at 3 with a folder
// change at 5, the version is 5; the next write makes it 6. A caller can keep the number and
// compare it to see whether to read again.
quint64 TableStore::version(const RecordMeta &meta)
{
    std::lock_guard lock(d->mutex);
    return qMax(d->writtenAt.value(&meta), d->reopenedAt);
}

// Counts calls of count() and the searches, not rows. The counter rises before the arguments are
// checked, so a refused search is included.
quint64 TableStore::readCount(const RecordMeta &meta)
{
    std::lock_guard lock(d->mutex);
    return d->reads.value(&meta);
}

bool TableStore::setPragma(const QString &assignment)
{
    static const QRegularExpression shape(QStringLiteral("^[a-z_]+ = [0-9]+$"));
    std::lock_guard lock(d->mutex);
    if (!shape.match(assignment).hasMatch() || !d->ensureOpen())
        return false;
    // A setting that SQLite keeps per connection is lost when closeDb runs and has to be made
    // again.
    return d->exec((QStringLiteral("PRAGMA ") + assignment).toUtf8().constData());
}

// Runs work inside a savepoint and holds the lock throughout, so other threads wait while calls
// made by work on this thread pass the recursive mutex. Calls may nest, because SQLite applies
// ROLLBACK TO and RELEASE to the innermost savepoint of that name.
bool TableStore::transaction(const std::function<bool()> &work)
{
    std::lock_guard lock(d->mutex);
    if (!d->ensureOpen() || !d->exec("SAVEPOINT exh_batch")) {
        qCWarning(lcTableStore, "cannot start a transaction");
        return false;
    }
    // A false result undoes the rows that work wrote, but the versions raised by those writes stay
    // raised.
    if (!work()) {
        d->rollbackTo("exh_batch");
        qCWarning(lcTableStore, "transaction rolled back");
        return false;
    }
    if (!d->exec("RELEASE exh_batch")) {
        d->rollbackTo("exh_batch");
        qCWarning(lcTableStore, "transaction could not be committed");
        return false;
    }
    return true;
}
