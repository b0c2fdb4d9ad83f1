#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/model/RecordMeta.h"
#include "core/store/TableCondition.h"

struct sqlite3;
struct sqlite3_stmt;
class QThreadPool;

// The local tables: one SQLite file in a "db" folder, one table per table-record class,
// one column per field (nested values as JSON text). Tables are created on first use and
// gain columns when their class gains fields. Every statement runs under one lock; a
// failed operation is logged and reported as false or an empty result, never thrown.
class TableStore
{
public:
    // Opens (lazily) the database file in the given folder.
    explicit TableStore(const QString &directory);
    ~TableStore();
    TableStore(const TableStore &) = delete;
    TableStore &operator=(const TableStore &) = delete;

    // The application's store, in defaultDirectory() unless useDirectory() moved it.
    static TableStore &shared();
    // Re-targets the shared store at another folder (tests use a temporary one).
    static void useDirectory(const QString &directory);
    // The "db" folder of the application's data directory.
    static QString defaultDirectory();
    static QString fileName() { return QStringLiteral("exhibition.sqlite"); }
    // The CREATE TABLE statement of a table-record class.
    static QString createTableStatement(const RecordMeta &meta);

    QString databasePath() const;
    void reopen(const QString &directory);
    // Closes the file; the next operation opens it again.
    void close();

    template <class T>
    bool exists(const T &record) { return exists(recordMeta<T>(), &record); }
    template <class T>
    bool insert(const T &record) { return insert(recordMeta<T>(), &record); }
    template <class T>
    bool update(const T &record) { return update(recordMeta<T>(), &record, {}); }
    template <class T>
    bool remove(const T &record) { return remove(recordMeta<T>(), &record); }
    template <class T>
    bool clear() { return clear(recordMeta<T>()); }
    template <class T>
    qint64 count(const TableCondition &condition = {}) { return count(recordMeta<T>(), condition); }

    // A number that moves on with every write to the table (and when the store opens another
    // folder): a copy held in memory is still good while it stays the same.
    template <class T>
    quint64 version() { return version(recordMeta<T>()); }
    // How many reads (searches, counts) the table has served, so tests can count a screen's.
    template <class T>
    quint64 readCount() { return readCount(recordMeta<T>()); }

    // Rows in table order unless an order is given; count 0 or less means all rows.
    template <class T>
    QList<T> search(const TableCondition &condition = {}, const std::optional<TableOrder> &order = {},
                    int offset = 0, int count = 0)
    {
        QList<T> rows;
        search(recordMeta<T>(), condition, order, offset, count, appender(rows));
        return rows;
    }

    // The same search on the store's serial background queue; the completion runs there,
    // not on the main thread.
    template <class T>
    void search(const TableCondition &condition, const std::optional<TableOrder> &order, int offset,
                int count, std::function<void(QList<T>)> completion)
    {
        enqueue([this, condition, order, offset, count, completion = std::move(completion)] {
            completion(search<T>(condition, order, offset, count));
        });
    }

    // A whole SELECT statement in which "@t" stands for the table; values go in `bindings`
    // for its "?" placeholders.
    template <class T>
    QList<T> searchWithStatement(const QString &statement, const QVariantList &bindings = {})
    {
        QList<T> rows;
        searchWithStatement(recordMeta<T>(), statement, bindings, appender(rows));
        return rows;
    }

    // Folds incoming rows into the table, in order and in one transaction: a stored row is
    // deleted when the incoming `del` is 1 and otherwise updated (only `fields` when given);
    // a new row is inserted unless its `del` is 1. False when anything failed (nothing is
    // then changed).
    template <class T>
    bool merge(const QList<T> &incoming, const QStringList &fields = {})
    {
        return merge(recordMeta<T>(), incoming.size(),
                     [&incoming](qsizetype i) -> const void * { return &incoming[i]; }, fields);
    }

    // Runs `work` (operations of this store, on this thread) as one transaction: when it
    // returns false nothing it did is kept. Used to fold the three lists of one
    // card-holder reply together.
    bool transaction(const std::function<bool()> &work);

    // Sets a number PRAGMA of the open database ("max_page_count = 8", "query_only = 1"):
    // how tests make the disk full or the file read-only part way through. False for any
    // other text.
    bool setPragma(const QString &assignment);

    // Runs on the serial background queue.
    void enqueue(std::function<void()> job);
    // Waits until the background queue is idle.
    void waitForQueue();

    // Type-erased operations behind the templates.
    using RowAppender = std::function<void *()>;
    bool exists(const RecordMeta &meta, const void *record);
    bool insert(const RecordMeta &meta, const void *record);
    bool update(const RecordMeta &meta, const void *record, const QStringList &fields);
    bool remove(const RecordMeta &meta, const void *record);
    bool clear(const RecordMeta &meta);
    qint64 count(const RecordMeta &meta, const TableCondition &condition);
    bool search(const RecordMeta &meta, const TableCondition &condition,
                const std::optional<TableOrder> &order, int offset, int count,
                const RowAppender &append);
    bool searchWithStatement(const RecordMeta &meta, const QString &statement,
                             const QVariantList &bindings, const RowAppender &append);
    bool merge(const RecordMeta &meta, qsizetype size,
               const std::function<const void *(qsizetype)> &recordAt, const QStringList &fields);
    quint64 version(const RecordMeta &meta);
    quint64 readCount(const RecordMeta &meta);

private:
    template <class T>
    static RowAppender appender(QList<T> &rows)
    {
        return [&rows]() -> void * {
            rows.emplace_back();
            return &rows.back();
        };
    }

    struct Impl;
    std::unique_ptr<Impl> d;
};
