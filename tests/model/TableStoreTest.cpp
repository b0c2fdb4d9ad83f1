/*
 * Drives the SQLite record store through merges, single-row calls, searches and failures, then the
 * helpers built on it and the sync stamps that depend on a merge. Records come from reply fixtures
 * or a small factory, go into tables and are read back for comparison. Several tests close the
 * store, change its file with raw SQL or bytes and go on, relying on the store to open again at
 * its next use. The fixture gives each test its own folder. The sync stamps and the shared store
 * outlast a test, so tests that use them set their starting values first.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <sqlite3.h>

#include "ModelTestUtil.h"
#include "support/TestUtil.h"
#include "core/model/RecordMapper.h"
#include "core/model/UtilBsn.h"
#include "core/store/KIVDBUtilBsn.h"
#include "core/store/KIVUserInfoUtilBsn.h"
#include "core/store/SyncTimeStamps.h"
#include "core/store/TableStore.h"
#include "platform/UserDefaults.h"

namespace {

// Collects the log lines written while it lives.
class LogCapture
{
public:
    // The lines are static and outlive the object, so what an earlier capture left is cleared
    // before the handler goes in.
    LogCapture()
    {
        {
            std::lock_guard lock(s_mutex);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    // Returns a copy made under the lock, since other threads may still be logging while the test
    // reads.
    QStringList lines() const
    {
        std::lock_guard lock(s_mutex);
        return s_lines;
    }
    bool contains(const QString &text) const
    {
        return std::any_of(lines().cbegin(), lines().cend(), [&](const QString &l) { return l.contains(text); });
    }

private:
    // Qt takes a plain function here, so it cannot reach an object and writes to static members.
    // Messages may come from any thread, hence the lock. They are not passed on to the previous
    // handler, so they do not show in the test's output.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(s_mutex);
        s_lines << message;
    }
    // One slot for the handler to restore, so captures must not overlap: a second one would store
    // this class's own handler here and clear the lines of the first.
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
};

// Runs one statement on the database file directly, as another program would.
void rawExec(const QString &file, const char *sql)
{
    // SQLite creates a missing file but no folders, and some tests call this before the store has
    // made its folder.
    QDir().mkpath(QFileInfo(file).path());
    sqlite3 *db = nullptr;
    // ASSERT leaves this helper but not the calling test, which goes on with its next line.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message, so its own function has to free it; a null pointer is
    // accepted.
    sqlite3_free(error);
    sqlite3_close(db);
}

// The user id is 2000 plus the id, so contact(2) has 2002 and a search can use a field other than
// the key. A del of 1 makes the record an order to delete.
ContactsDetail contact(int id, int del = 0, const QString &memo = QStringLiteral("初次见面"))
{
    ContactsDetail c;
    c.lId = id;
    c.user_id = 2000 + id;
    c.memo = memo;
    c.del = del;
    c.group_ids = QStringLiteral("[2]");
    return c;
}

// The folder is declared before the store because members are built in order and destroyed in
// reverse: the store needs the path at construction and must be gone before the folder is removed.
// The db folder inside does not exist yet when a test starts.
class TableStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString dbDir() const { return m_dir.filePath(QStringLiteral("db")); }
    TableStore m_store{m_dir.filePath(QStringLiteral("db"))};
};

} // namespace

// The merge rule: stored or not, against `del` 0 or 1.
TEST_F(TableStoreTest, MergeFollowsTheRuleForEveryCase)
{
    struct Case
    {
        bool stored;
        int del;
        bool storedAfter;
        const char *memoAfter; // null: no row
    };
    // The two memo texts tell whether a row is the old one or came from the merge.
    const Case cases[] = {
        {true, 0, true, "更新后"},
        {true, 1, false, nullptr},
        {false, 0, true, "更新后"},
        {false, 1, false, nullptr},
    };
    int id = 1;
    QList<ContactsDetail> incoming;
    for (const Case &c : cases) {
        // Each case gets the next id, so row 1 is to be updated, row 2 deleted and row 3 added,
        // while row 4 is a deletion of something never stored. Stored rows start with the old
        // memo.
        if (c.stored) {
            ASSERT_TRUE(m_store.insert(contact(id, 0, QStringLiteral("原来的"))));
        }
        incoming << contact(id, c.del, QStringLiteral("更新后"));
        ++id;
    }
    // All four cases go through one merge, so they also must not disturb one another.
    ASSERT_TRUE(m_store.merge(incoming));
    // Starts again at 1 to walk the cases in the order in which the ids were given out.
    id = 1;
    for (const Case &c : cases) {
        const QList<ContactsDetail> rows = m_store.search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), id));
        ASSERT_EQ(rows.size(), c.storedAfter ? 1 : 0) << "case " << id;
        if (c.storedAfter) {
            EXPECT_EQ(rows.first().memo, QString::fromUtf8(c.memoAfter)) << "case " << id;
        }
        ++id;
    }
    // Rows 1 and 3 remain.
    EXPECT_EQ(m_store.count<ContactsDetail>(), 2);
}

TEST_F(TableStoreTest, MergeCopiesOnlyTheNamedFields)
{
    CityBean city;
    city.lId = 1;
    city.name = QStringLiteral("上海");
    city.isChecked = 1;
    ASSERT_TRUE(m_store.insert(city));
    // isChecked is left unset here, so copying all fields would lose the stored 1.
    CityBean incoming;
    incoming.lId = 1;
    incoming.name = QStringLiteral("上海市");
    ASSERT_TRUE(m_store.merge(QList<CityBean>{incoming}, {QStringLiteral("name"), QStringLiteral("code")}));
    const CityBean stored = m_store.search<CityBean>().first();
    EXPECT_EQ(stored.name, QStringLiteral("上海市"));
    EXPECT_EQ(stored.isChecked, 1); // kept: not among the copied fields
    // A field name the record does not have makes the whole merge fail instead of being skipped.
    EXPECT_FALSE(m_store.merge(QList<CityBean>{incoming}, {QStringLiteral("no_such_field")}));
}

TEST_F(TableStoreTest, RowBeyondTheFirstHundredIsUpdated)
{
    QList<ContactsDetail> rows;
    for (int i = 1; i <= 150; ++i)
        rows << contact(i);
    ASSERT_TRUE(m_store.merge(rows));
    // A merge that compared incoming records with only the first 100 stored rows would take 101
    // for new. The memo and the unchanged count of 150 show that the stored row itself was
    // updated.
    ASSERT_TRUE(m_store.merge(QList<ContactsDetail>{contact(101, 0, QStringLiteral("第101位"))}));
    const auto stored = m_store.search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), 101));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().memo, QStringLiteral("第101位"));
    EXPECT_EQ(m_store.count<ContactsDetail>(), 150);
}

TEST_F(TableStoreTest, FailedMergeChangesNothing)
{
    ASSERT_TRUE(m_store.insert(contact(1)));
    // The insert above has created the table that the trigger needs. The store is closed while
    // another connection changes the schema, and the merge below opens it again.
    m_store.close();
    // A row the database refuses part way through the merge.
    rawExec(m_store.databasePath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON ContactsDetailTable WHEN NEW.lId = 999 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    LogCapture log;
    // The order matters: row 1 is deleted and row 2 inserted before 999 is refused, so both
    // changes have to be undone.
    EXPECT_FALSE(m_store.merge(QList<ContactsDetail>{contact(1, 1), contact(2), contact(999)}));
    EXPECT_EQ(m_store.count<ContactsDetail>(), 1);
    // Row 1 is back although the merge had already deleted it.
    EXPECT_EQ(m_store.search<ContactsDetail>().first().lId, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("rolled back")));
}

TEST_F(TableStoreTest, TransactionKeepsAllListsOfOneReplyOrNone)
{
    const auto changes =
        UtilBsn::sharedUtilBsn().getContactsExWithResponseObject(replyFixture(QStringLiteral("getContactsEx")));
    ASSERT_TRUE(changes && changes->dlist && changes->group && changes->plist);
    // The && stops at the first merge that fails, and the false it returns makes the surrounding
    // transaction undo the merges before it.
    auto foldAll = [&] {
        return m_store.transaction([&] {
            return m_store.merge(*changes->dlist) && m_store.merge(*changes->group) && m_store.merge(*changes->plist);
        });
    };
    m_store.count<ContactsPendingBean>(); // creates the table for the trigger below
    m_store.close();
    rawExec(m_store.databasePath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON ContactsPendingBeanTable "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger sits on the table of the last list, so the first two lists have already been
    // merged when the failure comes. Their counts of 0 prove that they were taken back.
    EXPECT_FALSE(foldAll());
    EXPECT_EQ(m_store.count<ContactsDetail>(), 0);
    EXPECT_EQ(m_store.count<ContactsGroupDetail>(), 0);

    // The schema changes under an open connection here, and the store has to go on working without
    // a reopen.
    rawExec(m_store.databasePath(), "DROP TRIGGER refuse"); // while the store stays open
    EXPECT_TRUE(foldAll());
    EXPECT_EQ(m_store.count<ContactsDetail>(), 1); // the other row arrives deleted
    EXPECT_EQ(m_store.count<ContactsGroupDetail>(), 1);
    EXPECT_EQ(m_store.count<ContactsPendingBean>(), 1);
}

// A reply with malformed records (no id, id 0, a negative or non-numeric id, no name) next
// to good ones, folded as the contacts sync folds it: only the good ones are stored, in
// every table; a single insert of such a record is refused as well.
TEST_F(TableStoreTest, RecordsWithoutAnIdAreNeverStored)
{
    QJsonObject reply = replyFixture(QStringLiteral("getContactsEx"));
    QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // Four records without a usable id; "abc" reads as 0 like a missing one.
    const QJsonObject broken[] = {
        QJsonObject{{QStringLiteral("memo"), QStringLiteral("无编号")}},
        QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QJsonValue::Null}},
        QJsonObject{{QStringLiteral("id"), -5}, {QStringLiteral("name"), QString()}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("abc")}, {QStringLiteral("del"), 0}},
    };
    for (const char *list : {"dlist", "group", "plist"}) {
        QJsonArray rows = data.value(QLatin1String(list)).toArray();
        for (const QJsonObject &row : broken)
            rows.append(row);
        // QJsonObject hands out copies, so the longer list has to be put back into data, and data
        // back into the reply further down.
        data.insert(QLatin1String(list), rows);
    }
    reply.insert(QStringLiteral("data"), data);
    const auto changes = UtilBsn::sharedUtilBsn().getContactsExWithResponseObject(reply);
    ASSERT_TRUE(changes && changes->dlist && changes->group && changes->plist);
    // One good record from the fixture plus the four broken ones.
    ASSERT_EQ(changes->plist->size(), 5); // the converter keeps them: the table must not
    LogCapture log;
    // Leaving out records is not a failure: the transaction succeeds, and the log line checked
    // next is what tells of it.
    ASSERT_TRUE(m_store.transaction([&] {
        return m_store.merge(*changes->dlist) && m_store.merge(*changes->group) && m_store.merge(*changes->plist);
    }));
    EXPECT_TRUE(log.contains(QStringLiteral("left out 4 of 5 records")));

    // In a statement @t stands for the table of the record class, so the same text serves all
    // three searches.
    const QString withoutId = QStringLiteral("select * from @t where lId <= 0");
    EXPECT_EQ(m_store.count<ContactsDetail>(), 1); // the fixture's other row arrives deleted
    EXPECT_TRUE(m_store.searchWithStatement<ContactsDetail>(withoutId).isEmpty());
    EXPECT_EQ(m_store.count<ContactsGroupDetail>(), 1);
    EXPECT_TRUE(m_store.searchWithStatement<ContactsGroupDetail>(withoutId).isEmpty());
    EXPECT_EQ(m_store.count<ContactsPendingBean>(), 1);
    EXPECT_TRUE(m_store.searchWithStatement<ContactsPendingBean>(withoutId).isEmpty());

    // The last entry is the one whose id was "abc", so it arrives here with id 0.
    EXPECT_FALSE(m_store.insert(changes->plist->last()));
    EXPECT_FALSE(m_store.insert(contact(0)));
    EXPECT_EQ(m_store.count<ContactsDetail>(), 1);
}

// Rows without an id that an older version stored go when the table is first used.
TEST_F(TableStoreTest, RowsWithoutAnIdStoredBeforeAreDropped)
{
    m_store.count<ContactsGroupDetail>(); // creates the table
    // Closing makes the next search a first use again, which is when such rows are dropped.
    m_store.close();
    // Raw SQL gets round the store's own refusal of ids below 1. Of the rows 0, -1 and 7 only the
    // last may remain.
    rawExec(m_store.databasePath(),
            "INSERT INTO ContactsGroupDetailTable (lId, name) VALUES (0, NULL), (-1, ''), (7, '客户')");
    const auto rows = m_store.search<ContactsGroupDetail>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().lId, 7);
    EXPECT_EQ(rows.first().name, QStringLiteral("客户"));
}

TEST_F(TableStoreTest, NestedValuesSurviveTheTable)
{
    const QList<ContactsDetail> contacts =
        UtilBsn::sharedUtilBsn().getListContactsWithResponseObject(replyFixture(QStringLiteral("getListContacts")));
    // The checks below use the indexes 0 to 2, so the fixture has to keep exactly three contacts.
    ASSERT_EQ(contacts.size(), 3);
    for (const ContactsDetail &c : contacts)
        ASSERT_TRUE(m_store.insert(c));
    // Rows and contacts are paired by position below, so they have to come back in the order in
    // which they were inserted.
    const QList<ContactsDetail> back = m_store.search<ContactsDetail>();
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Comparing the written JSON covers the nested records and arrays along with the plain
        // fields.
        EXPECT_EQ(RecordMapper::toJson(back[i], KeyStyle::ReplyKeys), RecordMapper::toJson(contacts[i], KeyStyle::ReplyKeys));
    }
    EXPECT_TRUE(back[0].usercard.has_value() && back[0].card.has_value());
    // An empty array comes back as an empty array, not as a missing one.
    EXPECT_EQ(back[0].card->profile->org, QJsonArray());
    EXPECT_FALSE(back[1].usercard.has_value());
    EXPECT_EQ(back[1].card->profile->org, (QJsonArray{QStringLiteral("蓝海贸易有限公司"), QStringLiteral("蓝海集团")}));

    const QList<FriendDetail> friends =
        UtilBsn::sharedUtilBsn().getListFriendWithResponseObject(replyFixture(QStringLiteral("getListFriend")));
    ASSERT_TRUE(m_store.merge(friends));
    const auto stored = m_store.search<FriendDetail>(TableCondition::where(QStringLiteral("lId"), 2001));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().enterprise, friends.first().enterprise);
    // A friend sent without an enterprise reads back as undefined, which differs from a JSON null.
    EXPECT_TRUE(m_store.search<FriendDetail>(TableCondition::where(QStringLiteral("lId"), 2003)).first().enterprise.isUndefined());
}

TEST_F(TableStoreTest, ExhibitionTypesSharingASecondIdAreAllKept)
{
    const auto options =
        UtilBsn::sharedUtilBsn().getExhQueryOptionWithResponseObject(replyFixture(QStringLiteral("getExhQueryOption")));
    ASSERT_TRUE(options && options->typeList);
    ASSERT_TRUE(m_store.merge(*options->typeList));
    // With a table keyed on the id they share, the second type would have clashed with the first
    // or replaced it.
    EXPECT_EQ(m_store.count<ExhibitionTypeBean>(), 2);
}

TEST_F(TableStoreTest, TableGainsColumnsWhenTheClassGainsFields)
{
    // Builds the table with two columns before the store has ever opened the file, so the insert
    // below needs a column that does not exist yet.
    rawExec(m_store.databasePath(),
            "CREATE TABLE UserMini4ListTable (lId INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO UserMini4ListTable VALUES (5, '旧行');");
    UserMini4List user;
    user.lId = 6;
    user.name = QStringLiteral("新行");
    user.avatar = QStringLiteral("upload/avatar/6.png");
    ASSERT_TRUE(m_store.insert(user));
    // Ordered by id, so the old row 5 comes first and the new row 6 second.
    const auto rows = m_store.search<UserMini4List>({}, TableOrder{QStringLiteral("lId")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, QStringLiteral("旧行"));
    // The row from before the change has no value for the added column and reads as null.
    EXPECT_TRUE(rows[0].avatar.isNull());
    EXPECT_EQ(rows[1].avatar, QStringLiteral("upload/avatar/6.png"));
}

TEST_F(TableStoreTest, UnreadableFileIsMovedAsideAndRecreated)
{
    // The store has not been used yet, so its folder has to be made by hand.
    QDir().mkpath(dbDir());
    QFile garbage(m_store.databasePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Bytes without SQLite's file header, so the file fails as a database as soon as it is read.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    LogCapture log;
    ASSERT_TRUE(m_store.insert(contact(1)));
    EXPECT_EQ(m_store.count<ContactsDetail>(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("unreadable")));
    const QStringList aside = QDir(dbDir()).entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    // The old file is kept whole under its new name, all 4096 bytes of it, and not deleted.
    EXPECT_EQ(QFileInfo(QDir(dbDir()).filePath(aside.first())).size(), 4096);
}

TEST_F(TableStoreTest, DamageFoundLaterIsMovedAsideToo)
{
    QList<ContactsDetail> rows;
    // Enough rows to fill several pages, so that there is something to damage behind the first.
    for (int i = 1; i <= 200; ++i)
        rows << contact(i);
    ASSERT_TRUE(m_store.merge(rows));
    m_store.close();
    QFile file(m_store.databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Confirms that more than two blocks of 4096 bytes exist; in a smaller file the overwrite
    // would hardly touch the stored rows.
    ASSERT_GT(file.size(), 8192);
    file.seek(4096); // the schema on the first page stays readable
    file.write(QByteArray(int(file.size()) - 4096, '\xff'));
    file.close();

    LogCapture log;
    EXPECT_TRUE(m_store.search<ContactsDetail>().isEmpty()); // fails, and is not fatal
    ASSERT_TRUE(m_store.insert(contact(1)));                 // on a fresh file
    // Just the new row: the 200 earlier ones stay in the file that was moved aside.
    EXPECT_EQ(m_store.count<ContactsDetail>(), 1);
    // Two messages are expected: the failed search reports the damage, and the file is then
    // declared unreadable and set aside.
    EXPECT_TRUE(log.contains(QStringLiteral("malformed")));
    EXPECT_TRUE(log.contains(QStringLiteral("unreadable")));
    EXPECT_EQ(QDir(dbDir()).entryList({QStringLiteral("*.corrupt-*")}).size(), 1);
}

TEST_F(TableStoreTest, ConditionsBindValuesAndRefuseUnknownNames)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(m_store.insert(contact(i)));
    // Pasted into the statement, this text would close the quote and match each row. Bound as a
    // value it is compared as a whole, and no memo equals it.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    EXPECT_TRUE(m_store.search<ContactsDetail>(TableCondition::where(QStringLiteral("memo"), hostile)).isEmpty());
    EXPECT_EQ(m_store.count<ContactsDetail>(TableCondition::where(QStringLiteral("memo"), hostile)), 0);

    LogCapture log;
    // Names, operators and sort columns cannot be bound as values, so they have to be checked
    // against known ones. Each of the three calls breaks one of these, and each gives an empty
    // result.
    EXPECT_TRUE(m_store.search<ContactsDetail>(TableCondition::where(QStringLiteral("lId = 1 OR 1"), 1)).isEmpty());
    EXPECT_TRUE(m_store.search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), 1, QStringLiteral("; DROP"))).isEmpty());
    EXPECT_TRUE(m_store.search<ContactsDetail>({}, TableOrder{QStringLiteral("lId; DROP TABLE x")}).isEmpty());
    EXPECT_EQ(m_store.count<ContactsDetail>(), 3);

    // The user ids are 2001 to 2003, so two of them are at least 2002.
    const auto some = m_store.search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), 2002, QStringLiteral(">=")));
    EXPECT_EQ(some.size(), 2);
    // Here the percent sign works as a wildcard, because the operator is like, and it matches the
    // memo shared by all three rows.
    EXPECT_EQ(m_store.count<ContactsDetail>(TableCondition::where(QStringLiteral("memo"), QStringLiteral("初次%"), QStringLiteral("like"))), 3);
}

TEST_F(TableStoreTest, SearchOrdersAndPages)
{
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(m_store.insert(contact(i)));
    // Descending order gives 10 down to 1; skipping 2 and taking 3 leaves 8, 7 and 6.
    const auto page = m_store.search<ContactsDetail>({}, TableOrder{QStringLiteral("lId"), true}, 2, 3);
    ASSERT_EQ(page.size(), 3);
    EXPECT_EQ(page[0].lId, 8);
    EXPECT_EQ(page[2].lId, 6);
    // An offset without a limit returns all the rows that remain: 10 less 8 makes 2.
    EXPECT_EQ(m_store.search<ContactsDetail>({}, {}, 8).size(), 2);
}

TEST_F(TableStoreTest, SearchWithACompletionRunsOffTheMainThread)
{
    ASSERT_TRUE(m_store.insert(contact(1)));
    // The completion runs on another thread, so the flags are atomic. The plain rows is written
    // before done is set and read after done was seen, which makes reading it sound.
    std::atomic<bool> done = false;
    // Starts as true, so the final check can pass only if the completion ran and changed it.
    std::atomic<bool> onMain = true;
    int rows = -1;
    m_store.search<ContactsDetail>({}, {}, 0, 0, [&](QList<ContactsDetail> result) {
        rows = int(result.size());
        onMain = QThread::currentThread() == qApp->thread();
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    // The completion refers to local variables, so the queue has to be finished with it before the
    // test returns.
    m_store.waitForQueue();
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(onMain.load());
}

TEST_F(TableStoreTest, SearchByStatementTakesOnlyASelect)
{
    ASSERT_TRUE(m_store.insert(contact(1)));
    ASSERT_TRUE(m_store.insert(contact(2)));
    EXPECT_EQ(m_store.searchWithStatement<ContactsDetail>(QStringLiteral("select * from @t")).size(), 2);
    // The question mark is filled from the list by binding, as with the conditions above.
    EXPECT_EQ(m_store.searchWithStatement<ContactsDetail>(QStringLiteral("select * from @t where lId = ?"), {2}).size(), 1);
    EXPECT_TRUE(m_store.searchWithStatement<ContactsDetail>(QStringLiteral("delete from @t")).isEmpty());
    // A second statement behind a select has the whole text refused, so not even the select
    // returns rows.
    EXPECT_TRUE(m_store.searchWithStatement<ContactsDetail>(QStringLiteral("select * from @t; delete from @t")).isEmpty());
    EXPECT_EQ(m_store.count<ContactsDetail>(), 2);
}

TEST_F(TableStoreTest, SingleRowOperations)
{
    const ContactsDetail c = contact(7);
    EXPECT_FALSE(m_store.exists(c));
    // An update does not insert: without a stored row it reports failure.
    EXPECT_FALSE(m_store.update(c)); // nothing stored to overwrite
    ASSERT_TRUE(m_store.insert(c));
    EXPECT_TRUE(m_store.exists(c));
    EXPECT_FALSE(m_store.insert(c)); // the key is taken
    ContactsDetail changed = c;
    // A null text has to overwrite the stored memo; skipping nulls on update would leave the old
    // text in place.
    changed.memo = QString();
    ASSERT_TRUE(m_store.update(changed));
    EXPECT_TRUE(m_store.search<ContactsDetail>().first().memo.isNull());
    ASSERT_TRUE(m_store.remove(c));
    EXPECT_FALSE(m_store.exists(c));
}

TEST_F(TableStoreTest, ClearDBDataEmptiesEveryTableAndLogs)
{
    KIVDBUtilBsn wipe(m_store);
    {
        LogCapture log;
        // Having nothing to clear counts as success, and the success line is logged all the same.
        EXPECT_TRUE(wipe.clearDBData()); // on a fresh file with no tables
        EXPECT_TRUE(log.contains(QStringLiteral("清空表数据成功!")));
    }
    // Rows in two different tables show that the wipe goes beyond a single one.
    ASSERT_TRUE(m_store.insert(contact(1)));
    UserMini4List mini;
    mini.lId = 3;
    ASSERT_TRUE(m_store.insert(mini));
    EXPECT_TRUE(wipe.clearDBData());
    EXPECT_EQ(m_store.count<ContactsDetail>(), 0);
    EXPECT_EQ(m_store.count<UserMini4List>(), 0);
}

TEST_F(TableStoreTest, UserLookupFindsOnlyStoredUsers)
{
    KIVUserInfoUtilBsn users(m_store);
    // Asked before any user table has been filled, the lookup gives no user.
    EXPECT_FALSE(users.getUserInfoFromLocalDataBaseById(0).has_value());
    User4List user;
    user.lId = 2001;
    user.name = QStringLiteral("王小明");
    user.enterprise = QJsonObject{{QStringLiteral("id"), 88}};
    ASSERT_TRUE(m_store.insert(user));
    EXPECT_FALSE(users.getUserInfoFromLocalDataBaseById(2002).has_value());
    // Asked again now that a user is stored: id 0 must not find a row that happens to be there.
    EXPECT_FALSE(users.getUserInfoFromLocalDataBaseById(0).has_value());
    const auto found = users.getUserInfoFromLocalDataBaseById(2001);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, QStringLiteral("王小明"));
    // The nested object comes back equal, so it survives being stored along with the plain fields.
    EXPECT_EQ(found->enterprise, user.enterprise);
}

TEST(SyncTimeStamps, StoredOnlyAfterASuccessfulMerge)
{
    // Here merged is the outcome handed in, and stored tells whether the stamp may move.
    struct Case
    {
        const char *label;
        QJsonObject reply;
        bool merged;
        bool stored;
    };
    // The stamp moves when three things hold together: the code reads as 0, as a number or as
    // text, the merge succeeded, and the reply has a ts. Each failing row takes away one of them;
    // a missing code does not count as 0.
    const Case cases[] = {
        {"merged code 0", {{QStringLiteral("code"), 0}, {QStringLiteral("ts"), 1765843200000LL}}, true, true},
        {"code 0 as text", {{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("ts"), 1765843200000LL}}, true, true},
        {"error reply", {{QStringLiteral("code"), 100000}, {QStringLiteral("ts"), 1765843200000LL}}, true, false},
        {"merge failed", {{QStringLiteral("code"), 0}, {QStringLiteral("ts"), 1765843200000LL}}, false, false},
        {"no ts", {{QStringLiteral("code"), 0}}, true, false},
        {"no code", {{QStringLiteral("ts"), 1765843200000LL}}, true, false},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so a stamp stored by an earlier one cannot pass for this one's.
        // Where nothing is stored, the 5 must still be there.
        UserDefaults::standard().setValue(SyncTimeStamps::contactsEx, 5);
        EXPECT_EQ(SyncTimeStamps::storeAfterMerge(SyncTimeStamps::contactsEx, c.reply, c.merged), c.stored) << c.label;
        EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::contactsEx), c.stored ? 1765843200000LL : 5) << c.label;
    }
}

TEST(SyncTimeStamps, RequestValuesAndReset)
{
    for (const QString &key : SyncTimeStamps::allKeys())
        UserDefaults::standard().setValue(key, 1765843200000LL);
    EXPECT_EQ(SyncTimeStamps::allKeys().size(), 6);
    // A stamp that is set goes into a request as text, an unset one as the integer 0, as the
    // checks after the reset show.
    EXPECT_EQ(SyncTimeStamps::requestValue(SyncTimeStamps::listFriend), QVariant(QStringLiteral("1765843200000")));
    SyncTimeStamps::resetAll();
    for (const QString &key : SyncTimeStamps::allKeys())
        EXPECT_EQ(UserDefaults::standard().integerForKey(key), 0) << qPrintable(key);
    const QVariant zero = SyncTimeStamps::requestValue(SyncTimeStamps::contactsEx);
    // The type is checked as well, because toInt would also give 0 for the text "0".
    EXPECT_EQ(zero.typeId(), QMetaType::Int);
    EXPECT_EQ(zero.toInt(), 0);
    // A key that was never stored has to give the same integer 0 as one that was reset.
    UserDefaults::standard().removeObjectForKey(SyncTimeStamps::myInfo);
    EXPECT_EQ(SyncTimeStamps::requestValue(SyncTimeStamps::myInfo).typeId(), QMetaType::Int);
}

TEST(TableStoreFailures, UnusableFolderGivesEmptyResultsAndLogs)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("db"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    TableStore store(blocker);
    LogCapture log;
    // Each call runs into the same missing folder and reports it in its own way: false, an empty
    // list or a count of 0. None of them may throw or end the program.
    EXPECT_FALSE(store.insert(contact(1)));
    EXPECT_TRUE(store.search<ContactsDetail>().isEmpty());
    EXPECT_EQ(store.count<ContactsDetail>(), 0);
    EXPECT_FALSE(store.merge(QList<ContactsDetail>{contact(1)}));
    EXPECT_FALSE(KIVDBUtilBsn(store).clearDBData());
    EXPECT_TRUE(log.contains(QStringLiteral("cannot create the database folder")));
    // The success line must not appear when the wipe has failed.
    EXPECT_FALSE(log.contains(QStringLiteral("清空表数据成功!")));
}

TEST(TableStoreShared, SharedInstancesFollowTheChosenFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("db"));
    // Points the shared store at the temporary folder; the shared helpers used below work on that
    // same store.
    TableStore::useDirectory(folder);
    EXPECT_EQ(TableStore::shared().databasePath(), QDir(folder).filePath(TableStore::fileName()));
    User4List user;
    user.lId = 42;
    ASSERT_TRUE(TableStore::shared().insert(user));
    EXPECT_TRUE(KIVUserInfoUtilBsn::sharedUserInfoUtilBsn().getUserInfoFromLocalDataBaseById(42).has_value());
    EXPECT_TRUE(KIVDBUtilBsn::sharedDBUtilBsn().clearDBData());
    EXPECT_FALSE(KIVUserInfoUtilBsn::sharedUserInfoUtilBsn().getUserInfoFromLocalDataBaseById(42).has_value());
    // Clearing empties the tables but leaves the database file in place.
    EXPECT_TRUE(QFile::exists(TableStore::shared().databasePath()));
    // The shared store outlives this test, so it is closed before the temporary folder goes.
    TableStore::shared().close();
}

TEST_F(TableStoreTest, EveryTableRecordGetsItsTable)
{
    QStringList names;
    for (const RecordMeta *meta : tableRecordMetas()) {
        // ASSERT stops at a record class without a key field before its table is touched.
        ASSERT_TRUE(meta->primaryKeyField() != nullptr) << meta->className.data();
        EXPECT_TRUE(m_store.clear(*meta)) << meta->className.data();
        names << QString(meta->table.tableName);
    }
    // Sorted, so the order in which the classes are registered does not matter.
    names.sort();
    // Existing files hold their rows under these names, so a renamed table would start out empty.
    // A new record class has to be added to this list.
    EXPECT_EQ(names, (QStringList{QStringLiteral("CityBeanTable"), QStringLiteral("ContactsDetailTable"),
                                  QStringLiteral("ContactsGroupDetailTable"), QStringLiteral("ContactsPendingBeanTable"),
                                  QStringLiteral("ExhibitionTypeTable"), QStringLiteral("ForumTypeDigestTable"),
                                  QStringLiteral("FriendsDetailTable"), QStringLiteral("FriendsUserTable"),
                                  QStringLiteral("UserCardDetailTable"), QStringLiteral("UserMini4ListTable")}));
}

// The disk fills up, or the file turns read-only, while a merge is half done: the rows
// stored before stay as they were, the sync stamp is kept, and the log says why.
TEST_F(TableStoreTest, MergeOntoAFailingDiskKeepsRowsAndStamp)
{
    const struct
    {
        const char *what;
        const char *pragma;
        const char *reason;
    } faults[] = {
        {"disk full", "max_page_count = 1", "full"},
        {"read-only", "query_only = 1", "readonly"},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.what);
        // Both faults run on the same store, so the rows of the first round are removed before the
        // second.
        ASSERT_TRUE(m_store.clear<ContactsDetail>());
        QList<ContactsDetail> before;
        for (int id = 1; id <= 5; ++id)
            before << contact(id);
        ASSERT_TRUE(m_store.merge(before));
        // The stamp starts at 100 and the reply further down offers 200, which shows whether it
        // moved.
        UserDefaults::standard().setValue(SyncTimeStamps::listContacts, 100);

        QList<ContactsDetail> incoming;
        // Each memo takes 600 bytes in UTF-8, so the rows keep asking for new pages and the full
        // disk is felt soon after the limit is set. Ids 1 to 5 repeat stored rows, so the rollback
        // has updates to undo as well as inserts.
        for (int id = 1; id <= 2000; ++id)
            incoming << contact(id, 0, QString(200, QChar(0x5B57)));
        LogCapture log;
        // This form of merge asks for each record by index through a callback, which lets the test
        // change the connection in the middle of the merge.
        const bool merged = m_store.merge(recordMeta<ContactsDetail>(), incoming.size(), [&](qsizetype i) -> const void * {
            // Half way: no page beyond those in use (the limit cannot go lower), or no writes.
            if (i == incoming.size() / 2) {
                // Index 1000 is half way, so 1000 rows have already been handled when the fault
                // sets in.
                EXPECT_TRUE(m_store.setPragma(QLatin1String(f.pragma)));
            }
            // The pointer leads into the list above, which therefore must not change while the
            // merge runs.
            return &incoming[i];
        }, {});
        EXPECT_FALSE(merged);
        const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("ts"), 200}};
        EXPECT_FALSE(SyncTimeStamps::storeAfterMerge(SyncTimeStamps::listContacts, reply, merged));
        EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::listContacts), 100);

        // Lifts both faults, whichever was set, so that the rows can be checked and the next round
        // can write again.
        ASSERT_TRUE(m_store.setPragma(QStringLiteral("query_only = 0")));
        ASSERT_TRUE(m_store.setPragma(QStringLiteral("max_page_count = 1073741823")));
        const QList<ContactsDetail> after = m_store.search<ContactsDetail>();
        // The sizes have to agree before the rows are compared by index.
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i)
            EXPECT_EQ(RecordMapper::toJson(after[i]), RecordMapper::toJson(before[i]));
        // Rows fill the last page before the limit bites, so the failing row is a little later.
        const QRegularExpression rolledBack(QStringLiteral("rolled back at row (\\d+) of 2000"));
        const QRegularExpressionMatch at = rolledBack.match(log.lines().join('\n'));
        ASSERT_TRUE(at.hasMatch()) << log.lines().join('\n').toStdString();
        // The log counts rows from 1, so index 1000 is row 1001, the earliest that can fail. With
        // more than 600 bytes a row, the free space in pages already in use is gone well before
        // row 1100.
        EXPECT_GE(at.captured(1).toInt(), 1001);
        EXPECT_LT(at.captured(1).toInt(), 1100);
        EXPECT_TRUE(log.contains(QLatin1String(f.reason))) << log.lines().join('\n').toStdString();
    }
}

TEST_F(TableStoreTest, PragmaTakesOnlyANameAndANumber)
{
    // Refused are a second statement, a value that is a word, a form without blanks around the
    // equals sign, and an empty text.
    for (const char *bad : {"query_only = 1; DROP TABLE x", "journal_mode = WAL", "max_page_count=1", ""})
        EXPECT_FALSE(m_store.setPragma(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(m_store.setPragma(QStringLiteral("query_only = 0")));
}

// A copy kept in memory goes stale exactly when its table is written.
TEST_F(TableStoreTest, VersionMovesWithEveryWriteToItsTableOnly)
{
    // One user serves all steps below, which capture it by reference.
    UserMini4List user;
    user.lId = 7;
    user.name = QStringLiteral("甲");
    // The steps run in order and build on each other: remove needs the row that insert stored, and
    // merge writes the same values that update left, which still counts as a write. Opening
    // another folder counts too, because a copy from the old file would no longer match.
    const struct
    {
        const char *what;
        std::function<void()> act;
        bool moves;
    } steps[] = {
        {"insert", [&] { m_store.insert(user); }, true},
        {"search", [&] { m_store.search<UserMini4List>(); }, false},
        {"count and exists", [&] { m_store.count<UserMini4List>(); m_store.exists(user); }, false},
        {"update", [&] { user.name = QStringLiteral("乙"); m_store.update(user); }, true},
        {"merge", [&] { m_store.merge(QList<UserMini4List>{user}); }, true},
        {"another table", [&] { m_store.insert(contact(1)); }, false},
        {"remove", [&] { m_store.remove(user); }, true},
        {"clear", [&] { m_store.clear<UserMini4List>(); }, true},
        {"another folder", [&] { m_store.reopen(m_dir.filePath(QStringLiteral("db2"))); }, true},
    };
    for (const auto &step : steps) {
        const quint64 before = m_store.version<UserMini4List>();
        step.act();
        // Checks whether the version changed and not by how much, so a single call may move it
        // more than once.
        EXPECT_EQ(m_store.version<UserMini4List>() != before, step.moves) << step.what;
    }
}
