/*
 * Drives the local store client through its asynchronous requests and checks what comes back:
 * keyed queries, stored files, access lists, pins, request order and shutdown. A typical test
 * saves as one user, then reads the object back by query, by fetch or through a second client on
 * the same folder. The current user is state of the client, so tests switch it to change whose
 * rights apply to the next request. Refusals are told apart by error code, and several tests also
 * check that a refused request left nothing behind.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "baas/Baas.h"
#include "tests/baas/BaasTestSupport.h"

namespace {

// Keeps the order of the query result, so comparing with a list checks the order as well as the
// content.
QStringList usernames(const QList<BaasObject> &objects)
{
    QStringList names;
    for (const BaasObject &object : objects)
        names.append(object.text(QStringLiteral("username")));
    return names;
}

} // namespace

TEST_F(BaasStoreTest, ChatUsersAreSavedAndQueriedByKey)
{
    const BaasObject first = saveAs(QStringLiteral("101"), chatUser(QStringLiteral("101"), QStringLiteral("张三")));
    saveAs(QStringLiteral("102"), chatUser(QStringLiteral("102")));
    saveAs(QStringLiteral("103"), chatUser(QStringLiteral("103"), QStringLiteral("王五")));
    ASSERT_FALSE(first.objectId().isEmpty());
    // The object never names its creator; the store takes it from the user who was current at the
    // save.
    EXPECT_EQ(first.createdBy(), QStringLiteral("101"));

    struct Case
    {
        const char *name;
        BaasQuery query;
        QStringList expected;
    };
    const QString chatuser = QStringLiteral("chatuser");
    const QString username = QStringLiteral("username");
    // Type matters in a comparison: the number 102 does not match the stored text "102". An empty
    // list matches nothing instead of dropping the condition, and two conditions must both hold.
    // "contained in" asks for 103, 101 and 999 but expects 101 before 103, so the order of the
    // list given does not decide the order of the results. The limit of 2 keeps the first two of
    // the three users.
    const QList<Case> cases{
        {"equal", BaasQuery(chatuser).whereEqualTo(username, QStringLiteral("102")), {QStringLiteral("102")}},
        {"equal, none", BaasQuery(chatuser).whereEqualTo(username, QStringLiteral("104")), {}},
        {"equal, other type", BaasQuery(chatuser).whereEqualTo(username, 102), {}},
        {"contained in",
         BaasQuery(chatuser).whereContainedIn(username, QStringList{QStringLiteral("103"), QStringLiteral("101"),
                                                                     QStringLiteral("999")}),
         {QStringLiteral("101"), QStringLiteral("103")}},
        {"contained in empty list", BaasQuery(chatuser).whereContainedIn(username, QStringList{}), {}},
        {"both", BaasQuery(chatuser)
                     .whereContainedIn(username, QStringList{QStringLiteral("101"), QStringLiteral("103")})
                     .whereEqualTo(QStringLiteral("nickname"), QStringLiteral("王五")),
         {QStringLiteral("103")}},
        {"other class", BaasQuery(QStringLiteral("other")).whereEqualTo(username, QStringLiteral("101")), {}},
        {"limit", BaasQuery(chatuser).setLimit(2), {QStringLiteral("101"), QStringLiteral("102")}},
    };
    for (const Case &c : cases) {
        auto [objects, error] = findObjects(*m_client, c.query);
        EXPECT_FALSE(error.isError()) << c.name;
        EXPECT_EQ(usernames(objects), c.expected) << c.name;
    }

    // Checks the object itself, not just its user name: the id and the non-ASCII nickname must
    // survive the trip through the store.
    auto [found, error] = findObjects(*m_client, BaasQuery(chatuser).whereEqualTo(username, QStringLiteral("101")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].objectId(), first.objectId());
    EXPECT_EQ(found[0].text(QStringLiteral("nickname")), QStringLiteral("张三"));
}

TEST_F(BaasStoreTest, KeysAndClassNamesCannotInjectIntoQueries)
{
    saveAs(QStringLiteral("101"), chatUser(QStringLiteral("101")));
    // The key holds a quote, a bracket and SQL words. It must be refused as a name, with its own
    // error code, and must not widen the query to match user 101.
    const QString bad = QStringLiteral("username\") OR 1=1 --");

    auto [byKey, keyError] = findObjects(*m_client, BaasQuery(QStringLiteral("chatuser")).whereEqualTo(bad, 1));
    EXPECT_EQ(keyError.code, BaasError::InvalidKeyName);
    EXPECT_TRUE(byKey.isEmpty());

    // A space is enough to make a class name invalid, and the error differs from the one for a bad
    // key.
    auto [byClass, classError] = findObjects(*m_client, BaasQuery(QStringLiteral("chat user")));
    EXPECT_EQ(classError.code, BaasError::InvalidClassName);

    BaasObject object = chatUser(QStringLiteral("102"));
    // The id belongs to the store, so setting it as an ordinary value is refused with the same
    // code as a malformed key.
    object.setValue(QStringLiteral("objectId"), QStringLiteral("forged"));
    EXPECT_EQ(saveObject(*m_client, object).second.code, BaasError::InvalidKeyName);

    BaasObject wrongType = chatUser(QStringLiteral("103"));
    // The key is fine here and the value is not: a list cannot be stored under it, which gives a
    // different code.
    wrongType.setValue(QStringLiteral("nickname"), QVariantList{1, 2});
    EXPECT_EQ(saveObject(*m_client, wrongType).second.code, BaasError::IncorrectType);
}

TEST_F(BaasStoreTest, FilesRoundTripUnderStoreMadeNames)
{
    // These bytes are not valid UTF-8, so a store that passed the content through text would
    // change them and fail the comparisons below.
    const QByteArray jpeg("\xff\xd8\xff\xe0 not much of a picture");
    BaasObject object = chatUser(QStringLiteral("101"));
    object.setFile(QStringLiteral("avatar"), BaasFile(QStringLiteral("image.png"), jpeg));
    const BaasObject saved = saveAs(QStringLiteral("101"), object);

    // The saved object returned by the store differs from the one sent: its file now has an
    // address and no longer needs uploading, while the caller's name for it is kept.
    const BaasFile file = saved.file(QStringLiteral("avatar"));
    EXPECT_EQ(file.name(), QStringLiteral("image.png"));
    ASSERT_FALSE(file.url().isEmpty());
    EXPECT_FALSE(file.needsUpload());
    const QUrl url(file.url());
    ASSERT_TRUE(url.isLocalFile());
    QFile onDisk(url.toLocalFile());
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(onDisk.readAll(), jpeg);

    // The same bytes must also come back through the client, not only by reading the file at its
    // address.
    auto [data, error] = await<QByteArray>([&](auto done) { m_client->fetchFileDataInBackground(file, done); });
    EXPECT_FALSE(error.isError());
    EXPECT_EQ(data, jpeg);

    // A query and a new client on the same folder see the same file.
    m_client = makeClient();
    auto [found, findError] = findObjects(*m_client, BaasQuery(QStringLiteral("chatuser")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].file(QStringLiteral("avatar")), file);
    // A key that holds a file reads as empty text, so the file's address does not leak out through
    // the text getter.
    EXPECT_EQ(found[0].text(QStringLiteral("avatar")), QString());
}

TEST_F(BaasStoreTest, AMissingFileDoesNotBlockOtherKeys)
{
    BaasObject object = chatUser(QStringLiteral("101"));
    object.setFile(QStringLiteral("avatar"), BaasFile(QStringLiteral("image.png"), "jpeg"));
    const BaasObject saved = saveAs(QStringLiteral("101"), object);
    const BaasFile file = saved.file(QStringLiteral("avatar"));
    // Deletes the stored bytes behind the client's back, while the object still refers to them.
    ASSERT_TRUE(QFile::remove(QUrl(file.url()).toLocalFile()));

    // This object carries just its class and id, so the save sends the nickname alone. The store
    // must keep the avatar reference without needing the file to be there; the loss shows up only
    // when the bytes are fetched below.
    BaasObject change = BaasObject::withoutData(QStringLiteral("chatuser"), saved.objectId());
    change.setValue(QStringLiteral("nickname"), QStringLiteral("n"));
    EXPECT_EQ(saveAs(QStringLiteral("101"), change).file(QStringLiteral("avatar")), file);
    auto [data, error] = await<QByteArray>([&](auto done) { m_client->fetchFileDataInBackground(file, done); });
    EXPECT_EQ(error.code, BaasError::InvalidFile);
}

TEST_F(BaasStoreTest, CallerFileNamesNeverBecomePaths)
{
    // Covers climbing out of the folder, an absolute path, a climb in the middle, an empty name
    // and a slash inside the extension.
    const QStringList names{QStringLiteral("../../x"), QStringLiteral("../../../escape.png"),
                            QStringLiteral("/tmp/absolute.jpg"), QStringLiteral("a/b/../c.png"),
                            QStringLiteral(""), QStringLiteral("image.p/ng")};
    // Worked out at each use, because canonicalPath() gives an empty string for a folder that does
    // not exist, and the folder may not be there before the first save.
    const auto filesDir = [this] { return QDir(m_dir.filePath(QStringLiteral("store/files"))).canonicalPath(); };
    int index = 0;
    for (const QString &name : names) {
        BaasObject object = chatUser(QString::number(++index));
        // The added "!" gives even the empty name one byte of content, and each of the six files
        // different content.
        object.setFile(QStringLiteral("avatar"), BaasFile(name, name.toUtf8() + "!"));
        const BaasObject saved = saveAs(QStringLiteral("u"), object);
        const QFileInfo stored(QUrl(saved.file(QStringLiteral("avatar")).url()).toLocalFile());
        // Both sides are canonical paths, so links and ".." are resolved before comparing and a
        // file that merely appears to be in the folder does not pass.
        EXPECT_EQ(stored.canonicalPath(), filesDir()) << name.toStdString();
        // For the name "../../x" a letter x on disk would mean the caller's text had been used.
        // This also needs the names made by the store, extension included, to be free of that
        // letter.
        EXPECT_FALSE(stored.fileName().contains(QStringLiteral("x"))) << name.toStdString();
        EXPECT_EQ(saved.file(QStringLiteral("avatar")).name(), name);
    }
    // Everything the store wrote is inside its own folder.
    QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        // Outside the files folder just the database file is accepted. A change that leaves other
        // files beside it, such as a SQLite journal, fails here.
        if (path.startsWith(filesDir() + QLatin1Char('/')))
            ++files;
        else
            EXPECT_TRUE(path.endsWith(QStringLiteral("baas.sqlite"))) << path.toStdString();
    }
    // One stored file for each of the six saves, so no name overwrote another and no extra copy
    // stayed behind.
    EXPECT_EQ(files, names.size());
}

TEST_F(BaasStoreTest, FileAddressesOutsideTheStoreAreRefused)
{
    // The file really exists and can be read, so a refusal below cannot be put down to a missing
    // file.
    QFile outside(m_dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();
    const BaasFile foreign = BaasFile::uploaded(QStringLiteral("image.png"),
                                                QUrl::fromLocalFile(outside.fileName()).toString());
    // The address begins inside the files folder, but its two ".." steps lead from store/files
    // back to the temporary folder and so to secret.txt. Comparing only the start of the path
    // would let it through.
    const BaasFile traversal = BaasFile::uploaded(
        QStringLiteral("image.png"),
        QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("store/files/../../secret.txt"))).toString());

    // Even inside the files folder, only names the store made count.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("store/files"))));
    QFile planted(m_dir.filePath(QStringLiteral("store/files/planted.png")));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    const BaasFile unmade = BaasFile::uploaded(QStringLiteral("image.png"),
                                               QUrl::fromLocalFile(planted.fileName()).toString());

    // Each address is tried in both directions: saving an object that refers to it, and fetching
    // its bytes. Both must fail with the same code, and the fetch must return no data.
    for (const BaasFile &file : {foreign, traversal, unmade}) {
        BaasObject object = chatUser(QStringLiteral("101"));
        object.setFile(QStringLiteral("avatar"), file);
        EXPECT_EQ(saveObject(*m_client, object).second.code, BaasError::InvalidFile);

        auto [data, error] = await<QByteArray>([&](auto done) { m_client->fetchFileDataInBackground(file, done); });
        EXPECT_EQ(error.code, BaasError::InvalidFile);
        EXPECT_TRUE(data.isEmpty());
    }
    // The refused file fails the whole save; no object without its avatar is left behind.
    auto [none, error] = findObjects(*m_client, BaasQuery(QStringLiteral("chatuser")));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(BaasStoreTest, OnlyTheCreatorMayWrite)
{
    const BaasObject created = saveAs(QStringLiteral("alice"), chatUser(QStringLiteral("alice"), QStringLiteral("A")));
    // The fixture's default list lets the public read but not write, and the store adds write
    // access for the creator. The empty user name stands for nobody being signed in.
    ASSERT_TRUE(created.acl().has_value());
    EXPECT_TRUE(created.acl()->canRead(QString()));
    EXPECT_TRUE(created.acl()->canWrite(QStringLiteral("alice")));
    EXPECT_FALSE(created.acl()->canWrite(QStringLiteral("bob")));

    BaasObject change = BaasObject::withoutData(QStringLiteral("chatuser"), created.objectId());
    change.setValue(QStringLiteral("nickname"), QStringLiteral("hijacked"));
    // A copy of the saved object that carries a list open to everyone. Saving it must be judged by
    // the list already stored; if the incoming list counted, anyone could grant themselves write
    // access.
    BaasObject opened = created;
    BaasAcl open;
    open.setPublicReadAccess(true);
    open.setPublicWriteAccess(true);
    opened.setAcl(open);

    // The empty name repeats the checks with nobody signed in, which must give no more rights than
    // being bob.
    for (const QString &user : {QStringLiteral("bob"), QString()}) {
        m_client->setCurrentUser(user);
        EXPECT_EQ(saveObject(*m_client, change).second.code, BaasError::OperationForbidden);
        EXPECT_EQ(saveObject(*m_client, opened).second.code, BaasError::OperationForbidden);
        auto [deleted, error] = await<bool>([&](auto done) { m_client->deleteInBackground(created, done); });
        EXPECT_FALSE(deleted);
        EXPECT_EQ(error.code, BaasError::OperationForbidden);
        // Everyone still reads it, unchanged.
        auto [fetched, fetchError] = await<BaasObject>([&](auto done) {
            m_client->fetchInBackground(QStringLiteral("chatuser"), created.objectId(), done);
        });
        EXPECT_FALSE(fetchError.isError());
        EXPECT_EQ(fetched.text(QStringLiteral("nickname")), QStringLiteral("A"));
    }

    // The creator changes one key; the others stay.
    const BaasObject changed = saveAs(QStringLiteral("alice"), change);
    EXPECT_EQ(changed.text(QStringLiteral("nickname")), QStringLiteral("hijacked"));
    EXPECT_EQ(changed.text(QStringLiteral("username")), QStringLiteral("alice"));
    // An update leaves the recorded creator as it was.
    EXPECT_EQ(changed.createdBy(), QStringLiteral("alice"));
    auto [deleted, error] = await<bool>([&](auto done) { m_client->deleteInBackground(created, done); });
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(error.isError());
}

TEST_F(BaasStoreTest, UnsavedIdsAndUnreadableObjectsAreNotFound)
{
    BaasObject missing = BaasObject::withoutData(QStringLiteral("chatuser"), QStringLiteral("nope"));
    missing.setValue(QStringLiteral("nickname"), QStringLiteral("x"));
    m_client->setCurrentUser(QStringLiteral("alice"));
    // A default-made object has no class name, which is reported before the question of an id
    // comes up.
    EXPECT_EQ(saveObject(*m_client, BaasObject()).second.code, BaasError::InvalidClassName);
    // An unknown id is an error; the store does not create an object under an id the caller chose.
    EXPECT_EQ(saveObject(*m_client, missing).second.code, BaasError::ObjectNotFound);

    BaasObject secret = chatUser(QStringLiteral("alice"));
    // The list names alice alone and gives the public nothing, so it replaces the fixture's
    // publicly readable default for this object.
    BaasAcl own;
    own.setReadAccess(QStringLiteral("alice"), true);
    own.setWriteAccess(QStringLiteral("alice"), true);
    secret.setAcl(own);
    const BaasObject saved = saveAs(QStringLiteral("alice"), secret);

    m_client->setCurrentUser(QStringLiteral("bob"));
    // A query leaves out what the user may not read and reports no error.
    EXPECT_TRUE(findObjects(*m_client, BaasQuery(QStringLiteral("chatuser"))).first.isEmpty());
    auto [fetched, error] = await<BaasObject>([&](auto done) {
        m_client->fetchInBackground(QStringLiteral("chatuser"), saved.objectId(), done);
    });
    // The same code as for the id that was never saved, so bob cannot tell a hidden object from a
    // missing one.
    EXPECT_EQ(error.code, BaasError::ObjectNotFound);
    m_client->setCurrentUser(QStringLiteral("alice"));
    // Back as alice the object is found, which shows that it was hidden from bob and not lost.
    EXPECT_EQ(findObjects(*m_client, BaasQuery(QStringLiteral("chatuser"))).first.size(), 1);
}

TEST_F(BaasStoreTest, SettingNoValueRemovesTheKey)
{
    const BaasObject created = saveAs(QStringLiteral("alice"), chatUser(QStringLiteral("alice"), QStringLiteral("A")));
    BaasObject change = BaasObject::withoutData(QStringLiteral("chatuser"), created.objectId());
    // An invalid QVariant in a change means removal. Leaving the key out of the change would keep
    // the stored value.
    change.setValue(QStringLiteral("nickname"), QVariant());
    const BaasObject changed = saveAs(QStringLiteral("alice"), change);
    EXPECT_FALSE(changed.contains(QStringLiteral("nickname")));
    // The old value must be gone from what queries search as well, not just from the returned
    // object.
    EXPECT_TRUE(findObjects(*m_client, BaasQuery(QStringLiteral("chatuser"))
                                           .whereEqualTo(QStringLiteral("nickname"), QStringLiteral("A")))
                    .first.isEmpty());
}

TEST_F(BaasStoreTest, RequestsRunInOrderAndFailBeforeStart)
{
    // A query made right after a save, without waiting, sees the saved object.
    m_client->setCurrentUser(QStringLiteral("alice"));
    QStringList order;
    // The completion needs the event loop, which first runs while findObjects waits. The save must
    // therefore report before the query does, giving "save" and then "find".
    m_client->saveInBackground(chatUser(QStringLiteral("alice")),
                               [&](const BaasObject &, const BaasError &) { order << QStringLiteral("save"); });
    auto [found, error] = findObjects(*m_client, BaasQuery(QStringLiteral("chatuser")));
    order << QStringLiteral("find");
    EXPECT_EQ(order, (QStringList{QStringLiteral("save"), QStringLiteral("find")}));
    EXPECT_EQ(found.size(), 1);

    // This client never got an application id. The request still answers through its completion,
    // with an error, so callers need no separate path for it.
    LocalBaasClient unstarted(m_dir.filePath(QStringLiteral("other")));
    EXPECT_EQ(saveObject(unstarted, chatUser(QStringLiteral("x"))).second.code, BaasError::NotInitialized);
}

TEST_F(BaasStoreTest, PinnedObjectsAreReadBackPerPinName)
{
    const BaasObject a = saveAs(QStringLiteral("101"), chatUser(QStringLiteral("101"), QStringLiteral("A")));
    const BaasObject b = saveAs(QStringLiteral("102"), chatUser(QStringLiteral("102"), QStringLiteral("B")));
    // A pin name is free text chosen by the caller. Here it is "101", and it groups objects of
    // both users.
    auto [pinned, error] = await<bool>([&](auto done) { m_client->pinInBackground({a, b}, QStringLiteral("101"), done); });
    ASSERT_TRUE(pinned) << error.message.toStdString();

    // The pins are copies: deleting the stored object leaves them.
    m_client->setCurrentUser(QStringLiteral("102"));
    await<bool>([&](auto done) { m_client->deleteInBackground(b, done); });

    // Reading through a new client shows that pins are kept on disk and not just in the first
    // client's memory.
    m_client = makeClient();
    const BaasQuery local = BaasQuery(QStringLiteral("chatuser")).fromPin(QStringLiteral("101"));
    EXPECT_EQ(usernames(findObjects(*m_client, local).first), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    // Ordinary conditions also apply to a query on pins.
    EXPECT_EQ(usernames(findObjects(*m_client, BaasQuery(local).whereEqualTo(QStringLiteral("nickname"), QStringLiteral("B"))).first),
              QStringList{QStringLiteral("102")});
    // The argument is a pin name, not a user name, so "102" finds nothing although a pinned object
    // belongs to user 102.
    EXPECT_TRUE(findObjects(*m_client, BaasQuery(QStringLiteral("chatuser")).fromPin(QStringLiteral("102"))).first.isEmpty());
    // Without a pin name the query reads the main store, where b is gone.
    EXPECT_EQ(usernames(findObjects(*m_client, BaasQuery(QStringLiteral("chatuser"))).first), QStringList{QStringLiteral("101")});

    await<bool>([&](auto done) { m_client->unpinAllInBackground(QStringLiteral("101"), done); });
    EXPECT_TRUE(findObjects(*m_client, local).first.isEmpty());

    // An object that was never saved has no id to be pinned under, so the request fails.
    EXPECT_EQ(await<bool>([&](auto done) { m_client->pinInBackground({chatUser(QStringLiteral("new"))}, QStringLiteral("101"), done); })
                  .second.code,
              BaasError::MissingObjectId);
}

TEST_F(BaasStoreTest, LocalDatastoreMustBeEnabled)
{
    // Built by hand because makeClient() would switch on the local datastore and set a default
    // access list, and this test needs both left out.
    LocalBaasClient client(m_dir.filePath(QStringLiteral("plain")));
    client.setApplicationId(QStringLiteral("a"), QStringLiteral("k"));
    client.setCurrentUser(QStringLiteral("u"));
    const BaasObject saved = saveObject(client, chatUser(QStringLiteral("u"))).first;
    // Pinning and querying pins are both refused, while the ordinary save above works without the
    // datastore.
    EXPECT_EQ(await<bool>([&](auto done) { client.pinInBackground({saved}, QStringLiteral("u"), done); }).second.code,
              BaasError::LocalDatastoreDisabled);
    EXPECT_EQ(findObjects(client, BaasQuery(QStringLiteral("chatuser")).fromPin(QStringLiteral("u"))).second.code,
              BaasError::LocalDatastoreDisabled);
    // Without a default access list a new object is open to everyone.
    EXPECT_TRUE(saved.acl()->canWrite(QStringLiteral("someone else")));
}

TEST_F(BaasStoreTest, DestroyingTheClientFinishesRequestsWithoutCallingBack)
{
    bool called = false;
    m_client->setCurrentUser(QStringLiteral("alice"));
    // Queues 20 saves without waiting, so the client is replaced while requests may still be
    // pending.
    for (int i = 0; i < 20; ++i)
        m_client->saveInBackground(chatUser(QString::number(i)), [&](const BaasObject &, const BaasError &) { called = true; });
    // The right side runs first: the new client is started, and then the assignment destroys the
    // old one, which must write out its queue before it goes.
    m_client = makeClient();
    // Delivers whatever may still be posted. Without this a late completion would go unnoticed and
    // the next check would pass for the wrong reason.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(findObjects(*m_client, BaasQuery(QStringLiteral("chatuser"))).first.size(), 20);
}

TEST(BaasStart, InstallsBuiltInIdsAndCreatorOnlyWrites)
{
    QTemporaryDir dir;
    LocalBaasClient client(dir.path());
    // Stands in for the fixture's setup: the ids and the default access list come from here, so
    // the save below would fail if it did not set the ids.
    startBaasClient(client);
    client.setCurrentUser(QStringLiteral("7"));
    const BaasObject saved = saveObject(client, BaasObject(QStringLiteral("chatuser"))).first;
    ASSERT_TRUE(saved.acl().has_value());
    // The lists are compared as a whole, so the creator's own read entry has to be present
    // although the public may read anyway.
    BaasAcl expected = BaasAcl::publicReadOnly();
    expected.setReadAccess(QStringLiteral("7"), true);
    expected.setWriteAccess(QStringLiteral("7"), true);
    EXPECT_EQ(*saved.acl(), expected);
    EXPECT_FALSE(expected.publicWriteAccess());
}
