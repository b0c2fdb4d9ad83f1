#pragma once

#include "platform/Keyring.h"

// The keyring through QtKeychain (Secret Service, KWallet ...), never its plaintext-file
// fallback.
class QtKeychainKeyring : public Keyring
{
public:
    explicit QtKeychainKeyring(QString service);

    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QString m_service;
};
