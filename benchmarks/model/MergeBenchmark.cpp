// Incremental merge of card-holder rows through the table layer against a hand-written
// sqlite3 upsert loop in one transaction.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGoals.h"

#include <sqlite3.h>

#include "core/model/RecordMapper.h"
#include "core/model/TableRecords.h"
#include "core/store/TableStore.h"

namespace {

constexpr int kStored = 10000;   // rows on the device before the reply
// Ids 5001 to 25000: 5,000 fall on stored rows and 15,000 are new. Both constants feed the goal's
// title at the end of the file, which is plain text and has to be changed by hand with them.
constexpr int kIncoming = 20000; // rows of the reply: updates, inserts and every tenth deleted

// The row depends on nothing but its arguments, so an incoming row for a stored id carries the
// same values as the stored one, apart from del. Ids are offset per contact: id 5001 gets user_id
// 7001 and card id 10001. The card field is left unset, which is why rawUpsert can bind NULL for
// it.
ContactsDetail contactRow(int id, int del)
{
    ContactsDetail c;
    c.lId = id;
    c.user_id = 2000 + id;
    c.enterprise_id = 88;
    c.memo = QStringLiteral("展会认识 %1").arg(id);
    c.del = del;
    c.group_ids = QStringLiteral("[2]");
    c.usercard.emplace();
    c.usercard->lId = 5000 + id;
    c.usercard->name = QStringLiteral("王小明");
    c.usercard->org = QStringLiteral("华东精密机械有限公司");
    c.usercard->mobile = QStringLiteral("13800000001");
    return c;
}

QList<ContactsDetail> storedRows()
{
    QList<ContactsDetail> rows;
    for (int i = 1; i <= kStored; ++i)
        rows << contactRow(i, 0);
    return rows;
}

QList<ContactsDetail> incomingRows()
{
    QList<ContactsDetail> rows;
    for (int i = 0; i < kIncoming; ++i) {
        // Starts in the middle of the stored range: kStored / 2 + 1 is 5001, so ids up to 10000
        // overlap and the rest are inserts.
        const int id = kStored / 2 + 1 + i;
        // i = 9 gives the first deletion, id 5010. Of the 2,000 deletions 500 hit stored rows; the
        // other 1,500 name ids that were not stored.
        rows << contactRow(id, i % 10 == 9 ? 1 : 0);
    }
    return rows;
}

void BM_Merge_TableStore(benchmark::State &state)
{
    QTemporaryDir dir;
    TableStore store(dir.path());
    const QList<ContactsDetail> stored = storedRows();
    const QList<ContactsDetail> incoming = incomingRows();
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled outside the timing, so that each iteration merges into the same 10,000 rows and
        // not into the result of the one before.
        store.clear<ContactsDetail>();
        store.merge(stored);
        state.ResumeTiming();
        if (!store.merge(incoming))
            state.SkipWithError("merge failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIncoming);
}

void exec(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    // A null string is stored as SQL NULL, while an empty one stays an empty text.
    if (text.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The buffer dies on return, before the statement is stepped, so SQLite has to take its own
    // copy. The length is in bytes, not characters.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Deletes rows with del 1 and upserts the others, reusing two prepared statements. The upsert
// needs a unique lId in the table for its ON CONFLICT clause.
void rawUpsert(sqlite3 *db, const QList<ContactsDetail> &rows)
{
    sqlite3_stmt *upsert = nullptr;
    sqlite3_stmt *remove = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ContactsDetailTable (lId,user_id,enterprise_id,memo,usercard,card,del,"
                       "group_ids,inviteFlag) VALUES (?,?,?,?,?,?,?,?,?) ON CONFLICT(lId) DO UPDATE SET "
                       "user_id=excluded.user_id,enterprise_id=excluded.enterprise_id,memo=excluded.memo,"
                       "usercard=excluded.usercard,card=excluded.card,del=excluded.del,"
                       "group_ids=excluded.group_ids,inviteFlag=excluded.inviteFlag",
                       -1, &upsert, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM ContactsDetailTable WHERE lId = ?", -1, &remove, nullptr);
    // One transaction around all rows; without it SQLite would commit after every statement.
    exec(db, "BEGIN");
    for (const ContactsDetail &c : rows) {
        if (c.del == 1) {
            sqlite3_bind_int64(remove, 1, c.lId);
            sqlite3_step(remove);
            sqlite3_reset(remove);
            continue;
        }
        sqlite3_bind_int64(upsert, 1, c.lId);
        sqlite3_bind_int64(upsert, 2, c.user_id);
        sqlite3_bind_int64(upsert, 3, c.enterprise_id);
        bindText(upsert, 4, c.memo);
        // The user card goes into one column as compact JSON; a null byte array marks a missing
        // card and becomes SQL NULL.
        const QByteArray card = c.usercard
            ? QJsonDocument(RecordMapper::toJson(*c.usercard, KeyStyle::ReplyKeys)).toJson(QJsonDocument::Compact)
            : QByteArray();
        if (card.isNull())
            sqlite3_bind_null(upsert, 5);
        else
            sqlite3_bind_text(upsert, 5, card.constData(), int(card.size()), SQLITE_TRANSIENT);
        sqlite3_bind_null(upsert, 6);
        sqlite3_bind_int64(upsert, 7, c.del);
        bindText(upsert, 8, c.group_ids);
        sqlite3_bind_int64(upsert, 9, c.inviteFlag);
        sqlite3_step(upsert);
        // A statement must be reset before it can be bound again. Reset keeps the old bindings, so
        // every parameter is bound for each row, NULLs included.
        sqlite3_reset(upsert);
    }
    exec(db, "COMMIT");
    // Both statements have to be finalized before the caller's sqlite3_close can succeed.
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
}

void BM_Merge_RawSqliteUpsert(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<ContactsDetail> stored = storedRows();
    const QList<ContactsDetail> incoming = incomingRows();
    {
        // The same file layout the table layer makes.
        TableStore store(dir.path());
        // Called for its effect on the file, not for the number; the block then ends the store
        // before the raw connection opens.
        store.count<ContactsDetail>();
    }
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(QDir(dir.path()).filePath(TableStore::fileName())).constData(), &db);
    for (auto _ : state) {
        state.PauseTiming();
        exec(db, "DELETE FROM ContactsDetailTable");
        rawUpsert(db, stored);
        state.ResumeTiming();
        rawUpsert(db, incoming);
    }
    sqlite3_close(db);
    // Counts the timed incoming rows alone, as the table layer's benchmark does, so the two rates
    // compare.
    state.SetItemsProcessed(int64_t(state.iterations()) * kIncoming);
}

} // namespace

BENCHMARK(BM_Merge_TableStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Merge_RawSqliteUpsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {
// The names include the suffix that MinTime(2.0) adds, so a changed MinTime has to be repeated
// here.
const bool kMergeGoal = BenchGoals::add({"merge of 20,000 contacts into 10,000", BenchGoals::Kind::ThroughputAtLeast,
                                         "BM_Merge_TableStore/min_time:2.000", "BM_Merge_RawSqliteUpsert/min_time:2.000", 0.9});
} // namespace
