/*
 * Wraps one QSettings object that callers share through standard(). A missing key reads as an
 * invalid variant, which the typed getters turn into an empty string, 0 or false, so contains() is
 * what tells a missing value from a stored zero.
 */
#include "platform/UserDefaults.h"

#include <QCoreApplication>

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("exhibition"), QStringLiteral("defaults")))
{
}

UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

void UserDefaults::useFile(const QString &path)
{
    // The first use opens the default file before it is replaced; the replaced QSettings writes
    // its pending changes as it is destroyed.
    standard().m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QVariant UserDefaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return m_settings->value(key).toString();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return m_settings->value(key).toLongLong();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return m_settings->value(key).toBool();
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    // An invalid variant removes the key, so a later value() gives the caller's fallback.
    if (!value.isValid()) {
        m_settings->remove(key);
        return;
    }
    m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    m_settings->remove(key);
}

void UserDefaults::synchronize()
{
    m_settings->sync();
}

void UserDefaults::clear()
{
    m_settings->clear();
    m_settings->sync();
}
