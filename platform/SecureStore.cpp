#include "platform/SecureStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <qt6keychain/keychain.h>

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
    sharedSlot() = std::move(store);
}

QString MemorySecureStore::value(const QString &key) const
{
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

KeychainSecureStore::KeychainSecureStore(QString service, const QStringList &keys, int loadTimeoutMs)
    : m_service(std::move(service))
{
    // Read every known key once; the first answer tells whether a keyring is there at all.
    for (const QString &key : keys) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        QEventLoop loop;
        QTimer::singleShot(loadTimeoutMs, &loop, &QEventLoop::quit);
        bool answered = false;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
            answered = true;
            if (job->error() == QKeychain::NoError) {
                m_available = true;
                m_cache.setValue(key, job->textData());
            } else if (job->error() == QKeychain::EntryNotFound) {
                m_available = true;
            }
            loop.quit();
        });
        job->start();
        loop.exec();
        if (!answered || !m_available)
            break;
    }
    if (!m_available)
        qCInfo(lcSecureStore) << "no system keyring: credentials are kept for this run only";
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
    if (!m_available)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
}

void KeychainSecureStore::remove(const QString &key)
{
    m_cache.remove(key);
    if (!m_available)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
}
