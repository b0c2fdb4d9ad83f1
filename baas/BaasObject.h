#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "baas/BaasAcl.h"
#include "baas/BaasFile.h"

// One stored object: a class name, the store's object id and keyed values, each a text,
// number or boolean, or a file. A copy is a value: saving returns the stored state as a
// new object; the one passed in stays as it was.
//
// An object remembers which keys were set since it was loaded, so an object addressed by
// id alone (withoutData) can be saved to change just those keys.
class BaasObject
{
public:
    BaasObject() = default;
    explicit BaasObject(const QString &className);
    // Refers to a stored object by id without loading it.
    static BaasObject withoutData(const QString &className, const QString &objectId);

    QString className() const { return m_className; }
    QString objectId() const { return m_objectId; }
    bool isNew() const { return m_objectId.isEmpty(); }

    void setValue(const QString &key, const QVariant &value);
    void setFile(const QString &key, const BaasFile &file);

    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }
    // The raw value; a file comes as a BaasFile inside the variant.
    QVariant value(const QString &key) const { return m_values.value(key); }
    QString text(const QString &key) const;
    bool hasFile(const QString &key) const;
    BaasFile file(const QString &key) const;

    // Keys set since the object was loaded or made.
    QStringList dirtyKeys() const { return m_dirty.values(); }
    bool isDirty(const QString &key) const { return m_dirty.contains(key); }

    // No access list of its own means the store's default applies when it is created.
    std::optional<BaasAcl> acl() const { return m_acl; }
    void setAcl(const BaasAcl &acl);
    bool isAclDirty() const { return m_aclDirty; }

    QString createdBy() const { return m_createdBy; }
    QDateTime createdAt() const { return m_createdAt; }
    QDateTime updatedAt() const { return m_updatedAt; }

    // For store implementations: the object as it stands in the store, nothing dirty.
    struct Stored
    {
        QString className;
        QString objectId;
        QVariantMap values;
        BaasAcl acl;
        QString createdBy;
        QDateTime createdAt;
        QDateTime updatedAt;
    };
    static BaasObject fromStored(const Stored &stored);

private:
    QString m_className;
    QString m_objectId;
    QVariantMap m_values;
    QSet<QString> m_dirty;
    std::optional<BaasAcl> m_acl;
    bool m_aclDirty = false;
    QString m_createdBy;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
};
