/*
 * Turns each keyring call into one QtKeychain job that finishes on the event loop and then deletes
 * itself. Only reads report back; writes and removals have no listener, so their outcome is not
 * passed on.
 */
#include "platform/QtKeychainKeyring.h"

#include <qt6keychain/keychain.h>

QtKeychainKeyring::QtKeychainKeyring(QString service)
    : m_service(std::move(service))
{
}

void QtKeychainKeyring::read(const QString &key, ReadDone done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    // With the fallback on, QtKeychain could keep the text unencrypted where no keyring is found.
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)](QKeychain::Job *) {
        if (!done)
            return;
        // A missing entry is kept apart from other errors, so the caller can tell a keyring
        // without the key from one that cannot be used.
        if (job->error() == QKeychain::NoError)
            done(Answer::Found, job->textData());
        else if (job->error() == QKeychain::EntryNotFound)
            done(Answer::NotFound, {});
        else
            done(Answer::Unavailable, {});
    });
    job->start();
}

void QtKeychainKeyring::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
}

void QtKeychainKeyring::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
}
