#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The application's small key-value store of session and sync values, on QSettings.
// One process-wide instance; tests point it at a temporary file.
class UserDefaults
{
public:
    static UserDefaults &standard();

    // Re-targets the shared store at an INI file (tests use a temporary folder).
    static void useFile(const QString &path);

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    QString stringForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    bool contains(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void removeObjectForKey(const QString &key);
    // Writes pending changes to storage now.
    void synchronize();
    void clear();

private:
    UserDefaults();
    std::unique_ptr<QSettings> m_settings;
};
