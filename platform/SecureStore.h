#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// The platform's secure credential store: login cookie and enciphered credentials.
// Reads are synchronous (requests read the cookie as they are built); a store keeps its
// values in memory and may persist them somewhere safe. Never a plaintext file.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QString value(const QString &key) const = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    // The process-wide store; a memory store until another is installed.
    static SecureStore &shared();
    static void install(std::unique_ptr<SecureStore> store);
};

// Keeps values for this run only. The tests' store, and the fallback where the system
// offers no keyring.
class MemorySecureStore : public SecureStore
{
public:
    QString value(const QString &key) const override;
    bool contains(const QString &key) const override;
    void setValue(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QHash<QString, QString> m_values;
};

// The system keyring through QtKeychain (Secret Service, KWallet ...). Values are read
// once at start-up into memory; writes go to memory at once and to the keyring behind.
// Without a keyring it behaves as a MemorySecureStore and never falls back to a file.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service, const QStringList &keys, int loadTimeoutMs = 2000);

    QString value(const QString &key) const override;
    bool contains(const QString &key) const override;
    void setValue(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    bool keyringAvailable() const { return m_available; }

private:
    QString m_service;
    MemorySecureStore m_cache;
    bool m_available = false;
};
