/*
 * Serves credentials from memory, with the system keyring behind it. The constructor waits while
 * the index entry and then the wanted keys are read into the cache; after that value() and
 * contains() look only at the cache, while setValue() and remove() change the cache first and then
 * send the change to the keyring. When no keyring answered, the cache works alone.
 */
#include "platform/SecureStore.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include "platform/Keyring.h"
#include "platform/QtKeychainKeyring.h"

Q_LOGGING_CATEGORY(lcSecureStore, "exh.securestore")

namespace {
std::unique_ptr<SecureStore> &sharedSlot()
{
    static std::unique_ptr<SecureStore> store = std::make_unique<MemorySecureStore>();
    return store;
}
} // namespace

SecureStore &SecureStore::shared()
{
    return *sharedSlot();
}

void SecureStore::install(std::unique_ptr<SecureStore> store)
{
    // Destroys the previous store, so references from an earlier shared() call end here; the new
    // store must not be null.
    sharedSlot() = std::move(store);
}

QString MemorySecureStore::value(const QString &key) const
{
    // An absent key gives a null string; contains() tells it from a stored empty one.
    return m_values.value(key);
}

bool MemorySecureStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

void MemorySecureStore::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void MemorySecureStore::remove(const QString &key)
{
    m_values.remove(key);
}

namespace {
// One read that waits for its answer on a local loop, at most timeoutMs; a keyring that has
// not answered by then counts as absent, and its late answer is dropped.
Keyring::Answer readWithin(Keyring &keyring, const QString &key, int timeoutMs, QString *value)
{
    struct Outcome
    {
        bool answered = false;
        Keyring::Answer answer = Keyring::Answer::Unavailable;
        QString value;
    };
    // Shared with the callback, which may run after this function has returned.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    keyring.read(key, [outcome, waiting](Keyring::Answer answer, const QString &text) {
        outcome->answered = true;
        outcome->answer = answer;
        outcome->value = text;
        if (waiting)
            waiting->quit();
    });
    // An answer given inside read() comes before the loop runs, where quit() has no effect;
    // entering exec() then would wait for the whole timeout.
    if (!outcome->answered) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->answered)
        return Keyring::Answer::Unavailable;
    *value = outcome->value;
    return outcome->answer;
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, const QStringList &keys, int loadTimeoutMs)
    : KeychainSecureStore(std::make_unique<QtKeychainKeyring>(std::move(service)), keys, loadTimeoutMs)
{
}

KeychainSecureStore::KeychainSecureStore(std::unique_ptr<Keyring> keyring, const QStringList &keys, int loadTimeoutMs)
    : m_keyring(std::move(keyring))
{
    // Runs nested event loops, so other events of this thread are handled meanwhile; the time
    // limit holds for each read, not for their sum.
    load(keys, loadTimeoutMs);
    if (!m_available)
        qCInfo(lcSecureStore) << "no system keyring: credentials are kept for this run only";
}

// Defined here, where Keyring is a complete type for the unique_ptr to delete.
KeychainSecureStore::~KeychainSecureStore() = default;

QString KeychainSecureStore::indexKey()
{
    return QStringLiteral("secureStoreKeys");
}

void KeychainSecureStore::load(const QStringList &keys, int loadTimeoutMs)
{
    // The index first: its answer also tells whether a keyring is there at all.
    QString index;
    const Keyring::Answer indexAnswer = readWithin(*m_keyring, indexKey(), loadTimeoutMs, &index);
    if (indexAnswer == Keyring::Answer::Unavailable)
        return;
    // NotFound counts as available too: a keyring without an index yet gives an empty list below,
    // and just the keys named by the caller are read.
    m_available = true;
    QStringList wanted = keys;
    const QJsonArray listed = QJsonDocument::fromJson(index.toUtf8()).array();
    for (const QJsonValue &key : listed) {
        if (key.isString() && !key.toString().isEmpty() && key.toString() != indexKey())
            wanted << key.toString();
    }
    wanted.removeDuplicates();
    for (const QString &key : std::as_const(wanted)) {
        QString text;
        const Keyring::Answer answer = readWithin(*m_keyring, key, loadTimeoutMs, &text);
        if (answer == Keyring::Answer::Unavailable) {
            qCWarning(lcSecureStore) << "keyring stopped answering while its values were read";
            break;
        }
        if (answer == Keyring::Answer::Found) {
            m_cache.setValue(key, text);
            // Its size is compared with the index below: two keys listed and one found gives 1
            // against 2, and the index is rewritten.
            m_indexed.insert(key);
        }
    }
    // Keys listed without an entry behind them leave the index.
    if (m_indexed.size() != listed.size())
        writeIndex();
}

void KeychainSecureStore::writeIndex()
{
    QStringList keys(m_indexed.cbegin(), m_indexed.cend());
    // A set has no fixed order; sorting gives the same text for the same keys.
    keys.sort();
    m_keyring->write(indexKey(), QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact)));
}

QString KeychainSecureStore::value(const QString &key) const
{
    return m_cache.value(key);
}

bool KeychainSecureStore::contains(const QString &key) const
{
    return m_cache.contains(key);
}

void KeychainSecureStore::setValue(const QString &key, const QString &value)
{
    m_cache.setValue(key, value);
    // The index key stays in memory only, as writing it would overwrite the list of keys.
    if (!m_available || key == indexKey())
        return;
    m_keyring->write(key, value);
    // A new value for a known key leaves the list as it is, so the index is written just for new
    // keys.
    if (!m_indexed.contains(key)) {
        m_indexed.insert(key);
        writeIndex();
    }
}

void KeychainSecureStore::remove(const QString &key)
{
    m_cache.remove(key);
    if (!m_available || key == indexKey())
        return;
    m_keyring->remove(key);
    if (m_indexed.remove(key))
        writeIndex();
}
