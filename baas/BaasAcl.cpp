/*
 * Keeps two public flags and a map of per-user rights, and converts them to and from JSON. A check
 * passes if the public flag or the user's own entry grants the right; read and write are
 * independent, so write access alone does not allow reading.
 */
#include "baas/BaasAcl.h"

namespace {
const QString kPublicKey = QStringLiteral("*");
const QString kReadKey = QStringLiteral("read");
const QString kWriteKey = QStringLiteral("write");
} // namespace

BaasAcl BaasAcl::publicReadOnly()
{
    BaasAcl acl;
    acl.setPublicReadAccess(true);
    return acl;
}

void BaasAcl::setReadAccess(const QString &user, bool allowed)
{
    if (user.isEmpty())
        return;
    // The index operator creates a missing entry with both rights off, so setting one right leaves
    // the other as it was.
    m_users[user].read = allowed;
}

void BaasAcl::setWriteAccess(const QString &user, bool allowed)
{
    if (user.isEmpty())
        return;
    m_users[user].write = allowed;
}

bool BaasAcl::canRead(const QString &user) const
{
    return m_publicRead || (!user.isEmpty() && m_users.value(user).read);
}

bool BaasAcl::canWrite(const QString &user) const
{
    return m_publicWrite || (!user.isEmpty() && m_users.value(user).write);
}

// Writes granted rights only. Public read plus write for "u1" gives
// {"*":{"read":true},"u1":{"write":true}}; a user with neither right is left out.
QJsonObject BaasAcl::toJson() const
{
    auto entry = [](bool read, bool write) {
        QJsonObject access;
        if (read)
            access.insert(kReadKey, true);
        if (write)
            access.insert(kWriteKey, true);
        return access;
    };
    QJsonObject json;
    if (m_publicRead || m_publicWrite)
        json.insert(kPublicKey, entry(m_publicRead, m_publicWrite));
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (it->read || it->write)
            json.insert(it.key(), entry(it->read, it->write));
    }
    return json;
}

BaasAcl BaasAcl::fromJson(const QJsonObject &json)
{
    BaasAcl acl;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        // A value that is not an object, or a right that is not a boolean, reads as no access.
        const QJsonObject access = it.value().toObject();
        const bool read = access.value(kReadKey).toBool();
        const bool write = access.value(kWriteKey).toBool();
        if (it.key() == kPublicKey) {
            acl.m_publicRead = read;
            acl.m_publicWrite = write;
        } else if (!it.key().isEmpty() && (read || write)) {
            acl.m_users.insert(it.key(), {read, write});
        }
    }
    return acl;
}
