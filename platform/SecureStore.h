#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Keyring;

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

// The system keyring (QtKeychain by default). Values are read once at start-up into memory;
// writes go to memory at once and to the keyring behind. Besides the keys named at start,
// every key written before is read back: the keyring keeps an index entry of them, since it
// cannot list its entries. Without a keyring (or one that does not answer within the time
// limit) it behaves as a MemorySecureStore and never falls back to a file.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service, const QStringList &keys, int loadTimeoutMs = 2000);
    KeychainSecureStore(std::unique_ptr<Keyring> keyring, const QStringList &keys, int loadTimeoutMs = 2000);
    ~KeychainSecureStore() override;

    QString value(const QString &key) const override;
    bool contains(const QString &key) const override;
    void setValue(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    bool keyringAvailable() const { return m_available; }

    // The keyring entry that lists the keys written through this store.
    static QString indexKey();

private:
    void load(const QStringList &keys, int loadTimeoutMs);
    void writeIndex();

    std::unique_ptr<Keyring> m_keyring;
    MemorySecureStore m_cache;
    QSet<QString> m_indexed;
    bool m_available = false;
};
