/*
 * Runs contacts downloads against the sample back end and checks what they leave in the local
 * tables and in the stored time stamps. A test fixes the back end's clock or replaces an action's
 * reply, waits for the download's outcome, then reads back the request fields, the rows and the
 * stamp. The stamp links one run to the next: a merged reply's stamp is stored and goes out as the
 * following request's p.ts, while a refused reply leaves it untouched. Row counts rest on the
 * sample data, so changing that data means changing them here.
 */
#include "CardsTestSupport.h"

#include "cards/ContactsDownload.h"
#include "core/store/SyncTimeStamps.h"

namespace {

class ContactsDownloadTest : public CardsTest
{
protected:
    // Makes the asynchronous download look like a plain call. The callback writes into locals by
    // reference, so the wait has to finish before the function returns them.
    ContactsDownload::Outcome download()
    {
        ContactsDownload::Outcome result;
        bool done = false;
        ContactsDownload(TableStore::shared()).getContactsEx([&](const ContactsDownload::Outcome &outcome) {
            result = outcome;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }
    // Reads the table itself, not the outcome, so a test sees what was really saved. nullopt means
    // there is no such row, which is how a deletion is checked.
    static std::optional<ContactsDetail> stored(int id)
    {
        const QList<ContactsDetail> rows = TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("lId"), id));
        return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    }
};

TEST_F(ContactsDownloadTest, FullThenIncrementalWithTheStoredStamp)
{
    // The reply's stamp comes from this clock; pinning it makes the stored value predictable.
    backend.setClock([] { return qint64(1000); });
    const ContactsDownload::Outcome first = download();
    EXPECT_TRUE(first.merged);
    ASSERT_TRUE(first.contactsEx);
    EXPECT_EQ(first.contactsEx->org_id, 77);
    // SetUp cleared the defaults, so no stamp exists yet and the request carries 0, a full
    // download.
    EXPECT_EQ(lastRequest(QStringLiteral("getContactsEx")).fields.value(QStringLiteral("p.ts")), QStringLiteral("0"));
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::contactsEx), 1000);
    EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 9);
    EXPECT_EQ(TableStore::shared().count<ContactsGroupDetail>(), 3);
    EXPECT_EQ(TableStore::shared().count<ContactsPendingBean>(), 2);
    // A contact that came without groups is filed under the default group.
    EXPECT_EQ(stored(3002)->group_ids, QStringLiteral("[1]"));

    // A second, different time tells the two stamps apart: the request must carry 1000 from the
    // first run, and 2000 must be stored afterwards.
    backend.setClock([] { return qint64(2000); });
    download();
    EXPECT_EQ(lastRequest(QStringLiteral("getContactsEx")).fields.value(QStringLiteral("p.ts")), QStringLiteral("1000"));
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::contactsEx), 2000);
}

TEST_F(ContactsDownloadTest, ARefusedReplyKeepsTheStampAndShowsItsTextOnce)
{
    UserDefaults::standard().setValue(SyncTimeStamps::contactsEx, 500);
    backend.registerAction(QStringLiteral("/app/getContactsEx"), true, [](SampleBackend &, const BackendRequest &) {
        BackendReply reply = BackendReply::error(1, QStringLiteral("服务繁忙"));
        // An error reply carries a stamp too. Storing 9999 would make the next download ask only
        // for later changes and miss those never merged.
        reply.ts = 9999;
        return reply;
    });
    const ContactsDownload::Outcome outcome = download();
    EXPECT_FALSE(outcome.merged);
    EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::contactsEx), 500);
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("服务繁忙")});
    EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 0);
}

TEST_F(ContactsDownloadTest, DeletedRowsGoAndUpdatesKeepTheInviteFlag)
{
    ContactsDetail invited;
    invited.lId = 3001;
    invited.user_id = 2001;
    invited.group_ids = QStringLiteral("[1]");
    invited.memo = QStringLiteral("旧备注");
    invited.inviteFlag = 1;
    ContactsDetail gone = invited;
    gone.lId = 3003;
    gone.inviteFlag = 0;
    TableStore::shared().insert(invited);
    TableStore::shared().insert(gone);

    // The reply has no invite flag, so a 1 found after the merge can only have been carried over
    // from the local row.
    QJsonObject changedContact{{QStringLiteral("id"), 3001}, {QStringLiteral("user_id"), 2001},
                               {QStringLiteral("memo"), QStringLiteral("新备注")}, {QStringLiteral("group_ids"), QStringLiteral("[3]")}};
    QJsonObject deletedContact{{QStringLiteral("id"), 3003}, {QStringLiteral("del"), 1}};
    const QJsonObject data{{QStringLiteral("dlist"), QJsonArray{changedContact, deletedContact}}};
    backend.registerAction(QStringLiteral("/app/getContactsEx"), true, [data](SampleBackend &, const BackendRequest &) {
        BackendReply reply = BackendReply::ok(data);
        reply.ts = 42;
        return reply;
    });
    for (qint64 stamp : {qint64(0), qint64(7)}) { // full and incremental downloads alike
        SCOPED_TRACE(stamp);
        UserDefaults::standard().setValue(SyncTimeStamps::contactsEx, stamp);
        // The first pass changed 3001 and deleted 3003. Both are put back, or the second pass
        // would succeed even if its merge did nothing.
        TableStore::shared().update(invited);
        if (!stored(3003))
            TableStore::shared().insert(gone);
        EXPECT_TRUE(download().merged);
        ASSERT_TRUE(stored(3001));
        EXPECT_EQ(stored(3001)->memo, QStringLiteral("新备注"));
        EXPECT_EQ(stored(3001)->group_ids, QStringLiteral("[3]"));
        EXPECT_EQ(stored(3001)->inviteFlag, 1);
        EXPECT_FALSE(stored(3003));
        EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::contactsEx), 42);
    }
}

TEST_F(ContactsDownloadTest, ListContactsFoldsTheContactsAlone)
{
    bool done = false;
    ContactsDownload(TableStore::shared()).getListContacts([&](const ContactsDownload::Outcome &o) {
        EXPECT_TRUE(o.merged);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // This action sends its stamp as p.q.ts, not p.ts, and keeps it under a key of its own.
    EXPECT_EQ(lastRequest(QStringLiteral("listContacts")).fields.value(QStringLiteral("p.q.ts")), QStringLiteral("0"));
    EXPECT_EQ(TableStore::shared().count<ContactsDetail>(), 9);
    EXPECT_EQ(TableStore::shared().count<ContactsGroupDetail>(), 0);
    // The clock isn't pinned here, so the exact stamp is unknown.
    EXPECT_GT(SyncTimeStamps::value(SyncTimeStamps::listContacts), 0);
}

} // namespace
