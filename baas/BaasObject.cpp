/*
 * Holds an object's values and tracks which were set locally. Setters mark their key dirty, while
 * fromStored() fills the fields directly and so leaves nothing dirty.
 */
#include "baas/BaasObject.h"

BaasObject::BaasObject(const QString &className)
    : m_className(className)
{
}

// Carries no values, so later setters make exactly the changed keys dirty.
BaasObject BaasObject::withoutData(const QString &className, const QString &objectId)
{
    BaasObject object(className);
    object.m_objectId = objectId;
    return object;
}

void BaasObject::setValue(const QString &key, const QVariant &value)
{
    // The key becomes dirty even when the new value equals the old one.
    m_values.insert(key, value);
    m_dirty.insert(key);
}

void BaasObject::setFile(const QString &key, const BaasFile &file)
{
    setValue(key, QVariant::fromValue(file));
}

QString BaasObject::text(const QString &key) const
{
    const QVariant value = m_values.value(key);
    // A file value yields an empty text rather than a conversion of the BaasFile; a missing key
    // also gives an empty text.
    return value.metaType() == QMetaType::fromType<BaasFile>() ? QString() : value.toString();
}

bool BaasObject::hasFile(const QString &key) const
{
    return m_values.value(key).metaType() == QMetaType::fromType<BaasFile>();
}

BaasFile BaasObject::file(const QString &key) const
{
    return hasFile(key) ? m_values.value(key).value<BaasFile>() : BaasFile();
}

void BaasObject::setAcl(const BaasAcl &acl)
{
    m_acl = acl;
    m_aclDirty = true;
}

BaasObject BaasObject::fromStored(const Stored &stored)
{
    BaasObject object(stored.className);
    object.m_objectId = stored.objectId;
    object.m_values = stored.values;
    object.m_acl = stored.acl;
    object.m_createdBy = stored.createdBy;
    object.m_createdAt = stored.createdAt;
    object.m_updatedAt = stored.updatedAt;
    return object;
}
