/*
 * Keeps objects as JSON rows in an SQLite database and their files beside it in a "files" folder.
 * Public operations check names and settings, open the database on first need and report failure
 * through the error argument, returning an empty result. Saving merges changed keys into the
 * stored row, writes new files first and the row after them; reading turns rows back into objects
 * and applies their ACL to the context's user. Pins are separate copies of whole objects in a
 * second table, read by local queries. The database connection ties an instance to the thread that
 * opened it.
 */
#include "baas/local/LocalBaasStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {

const QString kTypeKey = QStringLiteral("__type");
const QString kFileType = QStringLiteral("File");
const QString kNameKey = QStringLiteral("name");
const QString kStoredKey = QStringLiteral("stored");
// The order is a contract: fromRow() reads these columns by index 0 to 6, and the inserts in
// save() and pin() bind their values in the same order.
const QString kColumns = QStringLiteral(
    "object_id, class_name, data, acl, created_by, created_at, updated_at");

// Class names and keys become parts of JSON paths in queries, so only plain names pass.
bool isValidName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,127}$"));
    return pattern.match(name).hasMatch();
}

// The reserved names belong to data held in columns of their own, so as keys they would clash with
// the object's built-in fields.
bool isValidKey(const QString &key)
{
    static const QStringList reserved{QStringLiteral("objectId"), QStringLiteral("createdAt"),
                                      QStringLiteral("updatedAt"), QStringLiteral("ACL")};
    return isValidName(key) && !reserved.contains(key);
}

BaasError checkClassName(const QString &className)
{
    if (isValidName(className))
        return {};
    return BaasError::make(BaasError::InvalidClassName,
                           QStringLiteral("invalid class name \"%1\"").arg(className));
}

BaasError invalidKey(const QString &key)
{
    return BaasError::make(BaasError::InvalidKeyName, QStringLiteral("invalid key \"%1\"").arg(key));
}

// The types a key may hold besides a file, and the ones a query may compare with. An invalid
// QVariant is not scalar, so save() has to let it through separately as a removal.
bool isScalar(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The quotes make SQLite take the key literally: "nickname" becomes $."nickname". Callers check
// the key with isValidKey() first, as a quote inside it would break the path.
QString jsonPath(const QString &key)
{
    return QStringLiteral("$.\"%1\"").arg(key);
}

QString newObjectId()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 10; ++i)
        id.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return id;
}

// Only the extension of the caller's name is kept, and only when it is short and plain.
QString storedExtension(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(name).suffix();
    // "photo.JPG" gives "jpg", while a name without a suffix gives "bin". Lower case matters:
    // storedFileName() accepts just lower-case extensions and would otherwise reject the store's
    // own file.
    return plain.match(suffix).hasMatch() ? suffix.toLower() : QStringLiteral("bin");
}

BaasError sqlError(const QSqlQuery &query)
{
    return BaasError::make(BaasError::InternalError, query.lastError().text());
}

} // namespace

LocalBaasStore::LocalBaasStore(const QString &rootPath)
    : m_rootPath(rootPath)
    , m_filesDir(QDir(rootPath).filePath(QStringLiteral("files")))
    , m_connectionName(QStringLiteral("baas-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
}

// The inner scope ends the local handle before removeDatabase(), since Qt warns about a connection
// that is still in use and its queries stop working.
LocalBaasStore::~LocalBaasStore()
{
    if (!m_opened)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Called at the start of the operations that need the database or the files folder; after a
// successful first call it returns at once. The setup is lazy, so constructing a store touches no
// disk.
bool LocalBaasStore::open(BaasError &error)
{
    if (m_opened)
        return true;
    if (!QDir().mkpath(m_filesDir.absolutePath())) {
        error = BaasError::make(BaasError::InternalError,
                                QStringLiteral("cannot create %1").arg(m_filesDir.absolutePath()));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(QDir(m_rootPath).filePath(QStringLiteral("baas.sqlite")));
    m_opened = true; // the connection exists from here on and is removed by the destructor
    if (!db.open()) {
        error = BaasError::make(BaasError::InternalError, db.lastError().text());
        m_opened = false;
        // Lets go of the local handle so that the connection can be removed; with m_opened cleared
        // again, the next request retries from the start.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    // IF NOT EXISTS lets the same statements run against an existing database. The pins key is the
    // pair of pin name and object id, so one object can be pinned under several names, once under
    // each.
    const QStringList schema{
        QStringLiteral("CREATE TABLE IF NOT EXISTS objects (object_id TEXT PRIMARY KEY, "
                       "class_name TEXT NOT NULL, data TEXT NOT NULL, acl TEXT NOT NULL, "
                       "created_by TEXT, created_at INTEGER, updated_at INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS objects_class ON objects (class_name)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS pins (pin_name TEXT NOT NULL, "
                       "object_id TEXT NOT NULL, class_name TEXT NOT NULL, data TEXT NOT NULL, "
                       "acl TEXT NOT NULL, created_by TEXT, created_at INTEGER, "
                       "updated_at INTEGER, PRIMARY KEY (pin_name, object_id))"),
    };
    QSqlQuery query(db);
    for (const QString &statement : schema) {
        if (!query.exec(statement)) {
            error = sqlError(query);
            return false;
        }
    }
    return true;
}

// The URL is built from the current root each time and is not stored, so rows stay valid when the
// root folder is moved. storedFileName() is its inverse.
QString LocalBaasStore::fileUrl(const QString &storedName) const
{
    return QUrl::fromLocalFile(m_filesDir.absoluteFilePath(storedName)).toString();
}

QString LocalBaasStore::storedFileName(const QString &url) const
{
    // Only names this store makes, directly in its files folder, whether or not the file
    // is still there.
    static const QRegularExpression madeName(QStringLiteral("^[0-9a-f]{32}\\.[a-z0-9]{1,8}$"));
    const QUrl parsed(url);
    if (!parsed.isLocalFile())
        return {};
    // cleanPath() resolves ".." before the folders are compared, so "files/../x" counts as lying
    // outside the files folder. An empty result means the URL is not one of this store's.
    const QFileInfo info(QDir::cleanPath(parsed.toLocalFile()));
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(m_filesDir.absolutePath())
        || !madeName.match(info.fileName()).hasMatch())
        return {};
    return info.fileName();
}

// The name is 32 hex digits from a new UUID plus the extension, the form storedFileName()
// recognises. The caller's own name supplies nothing but the extension, so equal names do not
// overwrite each other.
QString LocalBaasStore::writeFile(const BaasFile &file, BaasError &error)
{
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.')
                         + storedExtension(file.name());
    QSaveFile out(m_filesDir.absoluteFilePath(name));
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed or short write
    // leaves nothing under the final name.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.data()) != file.data().size()
        || !out.commit()) {
        error = BaasError::make(BaasError::InternalError,
                                QStringLiteral("cannot store file: %1").arg(out.errorString()));
        return {};
    }
    return name;
}

// Files must be uploaded by the time values are written: the JSON keeps only the store-made
// name, so the store never points at a file outside its folder.
QJsonObject LocalBaasStore::toJson(const QVariantMap &values, BaasError &error) const
{
    QJsonObject json;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant &value = it.value();
        if (value.metaType() == QMetaType::fromType<BaasFile>()) {
            const BaasFile file = value.value<BaasFile>();
            // Values loaded by fromJson() carry a URL into the files folder, so an unchanged file
            // maps back to the same stored name when its object is saved again.
            const QString stored = storedFileName(file.url());
            if (stored.isEmpty()) {
                error = BaasError::make(BaasError::InvalidFile,
                                        QStringLiteral("file \"%1\" is not held by this store").arg(it.key()));
                return {};
            }
            json.insert(it.key(), QJsonObject{{kTypeKey, kFileType}, {kNameKey, file.name()},
                                              {kStoredKey, stored}});
        } else {
            json.insert(it.key(), QJsonValue::fromVariant(value));
        }
    }
    return json;
}

// The reverse of toJson(): an object marked as a file becomes an uploaded BaasFile with a rebuilt
// URL.
QVariantMap LocalBaasStore::fromJson(const QJsonObject &json) const
{
    QVariantMap values;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isObject() && value.toObject().value(kTypeKey) == kFileType) {
            const QJsonObject file = value.toObject();
            values.insert(it.key(), QVariant::fromValue(BaasFile::uploaded(
                                        file.value(kNameKey).toString(),
                                        fileUrl(file.value(kStoredKey).toString()))));
        } else if (value.isDouble()) {
            const double number = value.toDouble();
            // JSON has one number type, so whole numbers are restored as qint64. For 42 both sides
            // agree and 42 stays integral; for 1.5 toInteger() gives its default 0, which differs,
            // so the double is kept.
            const qint64 integral = value.toInteger();
            values.insert(it.key(), double(integral) == number ? QVariant(integral) : QVariant(number));
        } else {
            values.insert(it.key(), value.toVariant());
        }
    }
    return values;
}

BaasObject LocalBaasStore::fromRow(QSqlQuery &query) const
{
    BaasObject::Stored stored;
    stored.objectId = query.value(0).toString();
    stored.className = query.value(1).toString();
    stored.values = fromJson(QJsonDocument::fromJson(query.value(2).toByteArray()).object());
    stored.acl = BaasAcl::fromJson(QJsonDocument::fromJson(query.value(3).toByteArray()).object());
    stored.createdBy = query.value(4).toString();
    stored.createdAt = QDateTime::fromMSecsSinceEpoch(query.value(5).toLongLong());
    stored.updatedAt = QDateTime::fromMSecsSinceEpoch(query.value(6).toLongLong());
    return BaasObject::fromStored(stored);
}

// An empty result has two meanings: with an error set the query failed, without one no such row
// exists. Callers therefore test the error first. No ACL is checked here; that is left to the
// caller.
std::optional<BaasObject> LocalBaasStore::load(const QString &objectId, BaasError &error)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT %1 FROM objects WHERE object_id = ?").arg(kColumns));
    query.addBindValue(objectId);
    if (!query.exec()) {
        error = sqlError(query);
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return fromRow(query);
}

// Works in three steps: check the changed keys, build the full record to store, then write files
// and row. The returned object is the merged record with its id and times, not the caller's copy.
BaasObject LocalBaasStore::save(const BaasObject &object, const Context &context, BaasError &error)
{
    // The assignment also clears an error left in the argument, which the later isError() tests
    // rely on. A bad class name is refused before the database is created.
    if ((error = checkClassName(object.className())).isError() || !open(error))
        return {};
    for (const QString &key : object.dirtyKeys()) {
        const QVariant value = object.value(key);
        if (!isValidKey(key)) {
            error = invalidKey(key);
            return {};
        }
        const bool isFile = value.metaType() == QMetaType::fromType<BaasFile>();
        // An invalid QVariant passes on purpose, as it stands for removing the key. Checking all
        // changed keys before anything is written means a bad last key leaves no files behind.
        if (isFile ? value.value<BaasFile>().isNull() : (value.isValid() && !isScalar(value))) {
            error = BaasError::make(BaasError::IncorrectType,
                                    QStringLiteral("unsupported value for \"%1\"").arg(key));
            return {};
        }
    }

    BaasObject::Stored stored;
    // One reading of the clock serves both times, so a new object has equal createdAt and
    // updatedAt.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (object.isNew()) {
        stored.className = object.className();
        stored.createdBy = context.user;
        stored.createdAt = QDateTime::fromMSecsSinceEpoch(now);
        // An ACL on the object itself wins over the default. With the default, the creating user
        // can also be granted read and write on top of it.
        if (object.acl()) {
            stored.acl = *object.acl();
        } else if (context.defaultAcl) {
            stored.acl = *context.defaultAcl;
            if (context.defaultAclForUser) {
                stored.acl.setReadAccess(context.user, true);
                stored.acl.setWriteAccess(context.user, true);
            }
        } else {
            // No default installed: like the hosted service, a new object is open to all.
            stored.acl.setPublicReadAccess(true);
            stored.acl.setPublicWriteAccess(true);
        }
    } else {
        const std::optional<BaasObject> current = load(object.objectId(), error);
        if (error.isError())
            return {};
        // An object the user may not read gives the same error as a missing one, so its existence
        // is not disclosed. OperationForbidden is reported just to users who can read it.
        if (!current || current->className() != object.className()
            || !current->acl()->canRead(context.user)) {
            error = BaasError::make(BaasError::ObjectNotFound,
                                    QStringLiteral("no object %1").arg(object.objectId()));
            return {};
        }
        if (!current->acl()->canWrite(context.user)) {
            error = BaasError::make(BaasError::OperationForbidden,
                                    QStringLiteral("%1 may not change object %2")
                                        .arg(context.user.isEmpty() ? QStringLiteral("nobody") : context.user,
                                             object.objectId()));
            return {};
        }
        stored.className = current->className();
        stored.objectId = current->objectId();
        stored.createdBy = current->createdBy();
        stored.createdAt = current->createdAt();
        // An ACL the caller did not change is taken from the row, so an old copy cannot undo a
        // newer one.
        stored.acl = object.isAclDirty() ? *object.acl() : *current->acl();
        // Starts from the stored values and lays the changed keys over them. With {nickname: "A",
        // age: 5} stored and nickname set to "B", age stays 5 even if the caller's copy lacks it.
        for (const QString &key : current->keys())
            stored.values.insert(key, current->value(key));
    }
    stored.updatedAt = QDateTime::fromMSecsSinceEpoch(now);

    // Upload new files; any written here go again if the object cannot be stored.
    QStringList written;
    // Covers files written during this call; files that the object already referred to are not in
    // the list and stay.
    auto discardWritten = [&] {
        for (const QString &name : std::as_const(written))
            m_filesDir.remove(name);
    };
    for (const QString &key : object.dirtyKeys()) {
        QVariant value = object.value(key);
        if (!value.isValid()) {
            stored.values.remove(key);
            continue;
        }
        if (value.metaType() == QMetaType::fromType<BaasFile>()) {
            const BaasFile file = value.value<BaasFile>();
            if (file.needsUpload()) {
                const QString name = writeFile(file, error);
                if (error.isError()) {
                    discardWritten();
                    return {};
                }
                written.append(name);
                // Replaces the in-memory file with its uploaded form, because toJson() accepts
                // just files whose URL lies in this store.
                value = QVariant::fromValue(BaasFile::uploaded(file.name(), fileUrl(name)));
            }
        }
        stored.values.insert(key, value);
    }

    const QJsonObject data = toJson(stored.values, error);
    if (error.isError()) {
        discardWritten();
        return {};
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    const QByteArray dataText = QJsonDocument(data).toJson(QJsonDocument::Compact);
    const QByteArray aclText = QJsonDocument(stored.acl.toJson()).toJson(QJsonDocument::Compact);
    bool ok = false;
    if (object.isNew()) {
        query.prepare(QStringLiteral("INSERT INTO objects (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kColumns));
        // The id is random and object_id is the primary key, so a collision makes the insert fail;
        // each attempt draws a new id and binds the values afresh. Other failures use up the
        // attempts too, and the last error is reported.
        for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
            stored.objectId = newObjectId();
            for (const QVariant &value : {QVariant(stored.objectId), QVariant(stored.className),
                                          QVariant(dataText), QVariant(aclText), QVariant(stored.createdBy),
                                          QVariant(now), QVariant(now)})
                query.addBindValue(value);
            ok = query.exec();
        }
    } else {
        // Class, creator and creation time are left out, as they do not change after the first
        // save.
        query.prepare(QStringLiteral("UPDATE objects SET data = ?, acl = ?, updated_at = ? WHERE object_id = ?"));
        for (const QVariant &value : {QVariant(dataText), QVariant(aclText), QVariant(now),
                                      QVariant(stored.objectId)})
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        error = sqlError(query);
        discardWritten();
        return {};
    }
    return BaasObject::fromStored(stored);
}

// A missing object, one of another class and one the user may not read all give ObjectNotFound.
BaasObject LocalBaasStore::fetch(const QString &className, const QString &objectId,
                                 const Context &context, BaasError &error)
{
    if ((error = checkClassName(className)).isError() || !open(error))
        return {};
    const std::optional<BaasObject> object = load(objectId, error);
    if (error.isError())
        return {};
    if (!object || object->className() != className || !object->acl()->canRead(context.user)) {
        error = BaasError::make(BaasError::ObjectNotFound, QStringLiteral("no object %1").arg(objectId));
        return {};
    }
    return *object;
}

void LocalBaasStore::remove(const BaasObject &object, const Context &context, BaasError &error)
{
    if (object.isNew()) {
        error = BaasError::make(BaasError::MissingObjectId, QStringLiteral("object was never saved"));
        return;
    }
    // Going through fetch() applies the read check first, so an unreadable object is reported as
    // not found rather than forbidden. The ACL tested is the stored one, not that of the caller's
    // copy.
    const BaasObject current = fetch(object.className(), object.objectId(), context, error);
    if (error.isError())
        return;
    if (!current.acl()->canWrite(context.user)) {
        error = BaasError::make(BaasError::OperationForbidden,
                                QStringLiteral("may not delete object %1").arg(object.objectId()));
        return;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM objects WHERE object_id = ?"));
    query.addBindValue(object.objectId());
    if (!query.exec())
        error = sqlError(query);
}

// Builds one statement from the constraints, all joined by AND, with values and paths bound as
// parameters. Local queries read the pinned copies, which keep the state they had when pinned.
QList<BaasObject> LocalBaasStore::find(const BaasQuery &baasQuery, const Context &context,
                                       BaasError &error)
{
    if ((error = checkClassName(baasQuery.className())).isError())
        return {};
    if (baasQuery.isLocal() && !context.localDatastore) {
        error = BaasError::make(BaasError::LocalDatastoreDisabled, QStringLiteral("local datastore is off"));
        return {};
    }
    if (!open(error))
        return {};

    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE class_name = ?")
                      .arg(kColumns, baasQuery.isLocal() ? QStringLiteral("pins") : QStringLiteral("objects"));
    QVariantList bindings{baasQuery.className()};
    if (baasQuery.isLocal()) {
        sql += QStringLiteral(" AND pin_name = ?");
        bindings.append(baasQuery.pinName());
    }
    for (const BaasQuery::Constraint &constraint : baasQuery.constraints()) {
        if (!isValidKey(constraint.key)) {
            error = invalidKey(constraint.key);
            return {};
        }
        for (const QVariant &value : constraint.values) {
            if (!isScalar(value)) {
                error = BaasError::make(BaasError::IncorrectType,
                                        QStringLiteral("unsupported value in query on \"%1\"").arg(constraint.key));
                return {};
            }
        }
        if (constraint.kind == BaasQuery::Constraint::EqualTo) {
            // A key the object lacks extracts as NULL, and a comparison with NULL is not true, so
            // such objects do not match.
            sql += QStringLiteral(" AND json_extract(data, ?) = ?");
            bindings << jsonPath(constraint.key) << constraint.values.value(0);
        } else {
            // The list travels as one JSON text that json_each() unfolds into rows, so a long list
            // needs no more parameters than a short one. For ["ann","bob"] either name matches; an
            // empty list matches nothing.
            sql += QStringLiteral(" AND json_extract(data, ?) IN (SELECT value FROM json_each(?))");
            bindings << jsonPath(constraint.key)
                     << QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(constraint.values))
                                              .toJson(QJsonDocument::Compact));
        }
    }
    // In effect the order of insertion. Pinning again replaces the row under a new rowid, which
    // moves that object to the end of local results.
    sql += QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : std::as_const(bindings))
        query.addBindValue(value);
    if (!query.exec()) {
        error = sqlError(query);
        return {};
    }
    QList<BaasObject> objects;
    while (query.next()) {
        BaasObject object = fromRow(query);
        // Rows are filtered before they count towards the limit: with a limit of 1 and an
        // unreadable first row, the second is returned. That is why the limit is not part of the
        // SQL. Zero or less means no limit.
        if (!object.acl()->canRead(context.user))
            continue;
        objects.append(object);
        if (baasQuery.limit() > 0 && objects.size() >= baasQuery.limit())
            break;
    }
    return objects;
}

// Stores a full copy of each object as given, without looking it up in the objects table. Pinning
// again under the same name replaces the earlier copy; other pins of that name stay.
void LocalBaasStore::pin(const QList<BaasObject> &objects, const QString &pinName,
                         const Context &context, BaasError &error)
{
    if (!context.localDatastore) {
        error = BaasError::make(BaasError::LocalDatastoreDisabled, QStringLiteral("local datastore is off"));
        return;
    }
    if (!open(error))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // A failure on one object rolls back those before it, so a rejected list leaves the earlier
    // pins as they were.
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO pins (pin_name, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(kColumns));
    for (const BaasObject &object : objects) {
        // For an unsaved object the class check is skipped and the error is still clear, which is
        // how the branch below tells the two cases apart. Pins need an object id because it is
        // part of their key.
        if (object.isNew() || (error = checkClassName(object.className())).isError()) {
            if (!error.isError())
                error = BaasError::make(BaasError::MissingObjectId, QStringLiteral("only saved objects are pinned"));
            db.rollback();
            return;
        }
        const QJsonObject data = toJson([&] {
            QVariantMap values;
            for (const QString &key : object.keys())
                values.insert(key, object.value(key));
            return values;
        }(), error);
        if (error.isError()) {
            db.rollback();
            return;
        }
        // The copy keeps its own ACL, which local queries test later. An object without one is
        // stored with a default-constructed BaasAcl.
        const BaasAcl acl = object.acl().value_or(BaasAcl());
        for (const QVariant &value :
             {QVariant(pinName), QVariant(object.objectId()), QVariant(object.className()),
              QVariant(QJsonDocument(data).toJson(QJsonDocument::Compact)),
              QVariant(QJsonDocument(acl.toJson()).toJson(QJsonDocument::Compact)),
              QVariant(object.createdBy()), QVariant(object.createdAt().toMSecsSinceEpoch()),
              QVariant(object.updatedAt().toMSecsSinceEpoch())})
            query.addBindValue(value);
        if (!query.exec()) {
            error = sqlError(query);
            db.rollback();
            return;
        }
    }
    db.commit();
}

// Removes the copies under this name alone; the objects and their pins under other names are left.
// A name with no pins is not an error.
void LocalBaasStore::unpinAll(const QString &pinName, const Context &context, BaasError &error)
{
    if (!context.localDatastore) {
        error = BaasError::make(BaasError::LocalDatastoreDisabled, QStringLiteral("local datastore is off"));
        return;
    }
    if (!open(error))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM pins WHERE pin_name = ?"));
    query.addBindValue(pinName);
    if (!query.exec())
        error = sqlError(query);
}

// A file not yet uploaded still holds its bytes, so they are returned without opening the
// database.
QByteArray LocalBaasStore::fileData(const BaasFile &file, BaasError &error)
{
    if (file.needsUpload())
        return file.data();
    if (!open(error))
        return {};
    const QString stored = storedFileName(file.url());
    QFile in(m_filesDir.absoluteFilePath(stored));
    // The empty name must be tested as well, since joining it to the folder gives the folder's own
    // path. A foreign URL and a deleted file end in the same InvalidFile error.
    if (stored.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        error = BaasError::make(BaasError::InvalidFile,
                                QStringLiteral("no stored file at \"%1\"").arg(file.url()));
        return {};
    }
    return in.readAll();
}
