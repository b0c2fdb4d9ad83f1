/*
 * Keeps messages, conversations and JSON settings in three SQLite tables and turns rows back into
 * ImMessage and ConversationRow values. The constructor prepares the folder, file and tables, and
 * the other methods then work through the shared m_db. Messages and conversations are linked just
 * by equal chatter text, with no foreign key. Saving a message therefore adds no conversation row,
 * and removing a conversation leaves its messages, so callers have to pair these calls themselves.
 */
#include "im/local/LocalImStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include "im/local/ImJson.h"
#include "im/local/ImSqlDatabase.h"

namespace {

// The order here is a contract: saveMessage binds its 13 values in it and messageFromRow reads
// indexes 0 to 12 by it. A new column has to be added in all three places and in the table
// definition.
const char kMessageColumns[] = "id, chatter, chatType, sender, receiver, groupSenderName, ts, isRead, isReadAcked, "
                               "deliveryState, encrypted, ext, bodies";

ImMessage messageFromRow(const QVariantList &row)
{
    ImMessage m;
    m.messageId = row.value(0).toString();
    m.conversationChatter = row.value(1).toString();
    // Clamped before the cast so a stored number outside the range still gives a listed type: 7
    // becomes 2, -1 becomes 0. If the enum grows, this bound and the ones in the conversation
    // readers must grow too.
    m.messageType = ImConversationType(qBound(0, row.value(2).toInt(), 2));
    m.from = row.value(3).toString();
    m.to = row.value(4).toString();
    m.groupSenderName = row.value(5).toString();
    m.timestamp = row.value(6).toLongLong();
    m.isRead = row.value(7).toBool();
    m.isReadAcked = row.value(8).toBool();
    m.deliveryState = ImDeliveryState(qBound(0, row.value(9).toInt(), 3));
    m.requireEncryption = row.value(10).toBool();
    m.ext = ImJson::parseObject(row.value(11).toByteArray()).toVariantMap();
    // Text that does not parse as a JSON array yields an empty array here, so the rest of the
    // message still loads.
    m.bodies = ImJson::toBodies(QJsonDocument::fromJson(row.value(12).toByteArray()).array());
    return m;
}

} // namespace

LocalImStore::LocalImStore(const QString &userDir)
    : m_userDir(userDir)
{
    // Must come before the database is opened: SQLite creates a missing file but not a missing
    // folder, and mkpath creates the user folder on the way to attachments.
    QDir().mkpath(attachmentsDir());
    m_db = std::make_unique<ImSqlDatabase>(m_userDir + QStringLiteral("/im.sqlite"));
    // One transaction for the schema: a first start writes it in one go.
    m_db->transaction();
    // The id alone is the key, so one id can exist once across all chatters. IF NOT EXISTS leaves
    // an existing table as it is, so a column added here would not reach files already on disk.
    m_db->exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS messages (id TEXT PRIMARY KEY, chatter TEXT NOT NULL, chatType INTEGER, "
        "sender TEXT, receiver TEXT, groupSenderName TEXT, ts INTEGER, isRead INTEGER, isReadAcked INTEGER, "
        "deliveryState INTEGER, encrypted INTEGER, ext TEXT, bodies TEXT)"));
    // Matches the filter on chatter and the range and sort on ts in messages() and
    // latestMessage().
    m_db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS messages_by_chatter ON messages (chatter, ts)"));
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS conversations (chatter TEXT PRIMARY KEY, "
                              "type INTEGER, ext TEXT)"));
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT)"));
    m_db->commit();
}

// Defined here because unique_ptr needs the complete ImSqlDatabase type to delete it, and the
// header just forward-declares it.
LocalImStore::~LocalImStore() = default;

bool LocalImStore::isOpen() const
{
    return m_db->isOpen();
}

void LocalImStore::saveMessage(const ImMessage &m)
{
    // Saving a known id replaces the whole row, including isRead, isReadAcked and deliveryState,
    // with what the passed message holds. The replacement also gets a new rowid, which can change
    // its place among messages with the same ts.
    m_db->exec(QStringLiteral("INSERT OR REPLACE INTO messages (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(QLatin1String(kMessageColumns)),
               {m.messageId, m.conversationChatter, int(m.messageType), m.from, m.to, m.groupSenderName,
                m.timestamp, m.isRead, m.isReadAcked, int(m.deliveryState), m.requireEncryption,
                ImJson::toText(QJsonObject::fromVariantMap(m.ext)),
                QJsonDocument(ImJson::fromBodies(m.bodies)).toJson(QJsonDocument::Compact)});
}

bool LocalImStore::hasMessage(const QString &messageId) const
{
    return !m_db->select(QStringLiteral("SELECT 1 FROM messages WHERE id = ?"), {messageId}).isEmpty();
}

std::optional<ImMessage> LocalImStore::message(const QString &messageId) const
{
    const auto rows = m_db->select(
        QStringLiteral("SELECT %1 FROM messages WHERE id = ?").arg(QLatin1String(kMessageColumns)), {messageId});
    if (rows.isEmpty())
        return std::nullopt;
    return messageFromRow(rows.first());
}

QList<ImMessage> LocalImStore::messages(const QString &chatter, qint64 beforeMs, int count) const
{
    QList<ImMessage> list;
    // SQLite takes a negative LIMIT as no limit, so such a count must not reach the query.
    if (count <= 0)
        return list;
    // Sorting newest first makes LIMIT keep the messages closest to beforeMs, and the loop below
    // turns them round. With ts 10, 20, 30, 40, beforeMs 40 and count 2, the rows are 30, 20 and
    // the list is 20, 30. The rowid settles equal timestamps.
    const auto rows = m_db->select(QStringLiteral("SELECT %1 FROM messages WHERE chatter = ? AND ts < ? "
                                                  "ORDER BY ts DESC, rowid DESC LIMIT ?")
                                       .arg(QLatin1String(kMessageColumns)),
                                   {chatter, beforeMs, count});
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        list.append(messageFromRow(*it));
    return list;
}

std::optional<ImMessage> LocalImStore::latestMessage(const QString &chatter) const
{
    // Uses the same order as messages(), so both agree on which of two messages with equal ts is
    // the later one.
    const auto rows = m_db->select(QStringLiteral("SELECT %1 FROM messages WHERE chatter = ? "
                                                  "ORDER BY ts DESC, rowid DESC LIMIT 1")
                                       .arg(QLatin1String(kMessageColumns)),
                                   {chatter});
    if (rows.isEmpty())
        return std::nullopt;
    return messageFromRow(rows.first());
}

int LocalImStore::unreadCount(const QString &chatter) const
{
    const auto rows =
        m_db->select(QStringLiteral("SELECT COUNT(*) FROM messages WHERE chatter = ? AND isRead = 0"), {chatter});
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

int LocalImStore::totalUnreadCount() const
{
    // The join leaves out unread messages whose chatter has no conversation row. With 3 unread in
    // a listed chat and 2 in an unlisted one, the total is 3, although unreadCount() still gives 2
    // for the latter.
    const auto rows = m_db->select(QStringLiteral(
        "SELECT COUNT(*) FROM messages m JOIN conversations c ON c.chatter = m.chatter WHERE m.isRead = 0"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

void LocalImStore::markAllRead(const QString &chatter)
{
    m_db->exec(QStringLiteral("UPDATE messages SET isRead = 1 WHERE chatter = ? AND isRead = 0"), {chatter});
}

// Both values must match, so an id that belongs to another chatter changes nothing.
void LocalImStore::markRead(const QString &chatter, const QString &messageId)
{
    m_db->exec(QStringLiteral("UPDATE messages SET isRead = 1 WHERE chatter = ? AND id = ?"), {chatter, messageId});
}

void LocalImStore::setReadAcked(const QString &messageId)
{
    m_db->exec(QStringLiteral("UPDATE messages SET isReadAcked = 1 WHERE id = ?"), {messageId});
}

void LocalImStore::setDeliveryState(const QString &messageId, ImDeliveryState state)
{
    m_db->exec(QStringLiteral("UPDATE messages SET deliveryState = ? WHERE id = ?"), {int(state), messageId});
}

void LocalImStore::deleteMessage(const QString &chatter, const QString &messageId)
{
    m_db->exec(QStringLiteral("DELETE FROM messages WHERE chatter = ? AND id = ?"), {chatter, messageId});
}

// Leaves the conversation row and its ext in place; removeConversation() is the counterpart for
// those.
void LocalImStore::deleteMessages(const QString &chatter)
{
    m_db->exec(QStringLiteral("DELETE FROM messages WHERE chatter = ?"), {chatter});
}

// The query has no ORDER BY, so callers must not rely on the order of the list.
QList<LocalImStore::ConversationRow> LocalImStore::conversationRows() const
{
    QList<ConversationRow> list;
    for (const QVariantList &row : m_db->select(QStringLiteral("SELECT chatter, type, ext FROM conversations"))) {
        list.append({row.value(0).toString(), ImConversationType(qBound(0, row.value(1).toInt(), 2)),
                     ImJson::parseObject(row.value(2).toByteArray()).toVariantMap()});
    }
    return list;
}

std::optional<LocalImStore::ConversationRow> LocalImStore::conversationRow(const QString &chatter) const
{
    const auto rows =
        m_db->select(QStringLiteral("SELECT chatter, type, ext FROM conversations WHERE chatter = ?"), {chatter});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList &row = rows.first();
    return ConversationRow{row.value(0).toString(), ImConversationType(qBound(0, row.value(1).toInt(), 2)),
                           ImJson::parseObject(row.value(2).toByteArray()).toVariantMap()};
}

// An existing row keeps its type and ext, even when the type passed in differs.
bool LocalImStore::ensureConversation(const QString &chatter, ImConversationType type)
{
    if (conversationRow(chatter))
        return false;
    m_db->exec(QStringLiteral("INSERT INTO conversations (chatter, type, ext) VALUES (?, ?, '{}')"),
               {chatter, int(type)});
    return true;
}

// Replaces the whole map instead of merging keys, and does nothing without a row, so
// ensureConversation() has to come first.
void LocalImStore::setConversationExt(const QString &chatter, const QVariantMap &ext)
{
    m_db->exec(QStringLiteral("UPDATE conversations SET ext = ? WHERE chatter = ?"),
               {ImJson::toText(QJsonObject::fromVariantMap(ext)), chatter});
}

void LocalImStore::removeConversation(const QString &chatter)
{
    m_db->exec(QStringLiteral("DELETE FROM conversations WHERE chatter = ?"), {chatter});
}

// A missing key and a stored empty object both come back as an empty object.
QJsonObject LocalImStore::setting(const QString &key) const
{
    const auto rows = m_db->select(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    return rows.isEmpty() ? QJsonObject() : ImJson::parseObject(rows.first().value(0).toByteArray());
}

void LocalImStore::setSetting(const QString &key, const QJsonObject &value)
{
    m_db->exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
               {key, ImJson::toText(value)});
}
