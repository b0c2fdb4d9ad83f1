#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// The client side of SASL SCRAM (SHA-1 or SHA-256) without channel binding:
//   first() → server's first message → final(serverFirst) → server's final → verify(serverFinal).
// Holds the password only until final() has derived the keys.
class ScramClient
{
public:
    // nonce: printable ASCII without ','; empty = 24 random bytes in base64.
    ScramClient(QCryptographicHash::Algorithm algorithm, const QString &username, const QString &password,
                const QByteArray &nonce = {});

    static QString mechanismName(QCryptographicHash::Algorithm algorithm);

    QByteArray first() const;
    // The client's final message; empty when the server's message is not acceptable (nonce not
    // extending ours, bad salt, iteration count out of range).
    QByteArray final(const QByteArray &serverFirst);
    // The server proved it knows the password ("v=" matches).
    bool verify(const QByteArray &serverFinal) const;

    static constexpr int kMaxIterations = 1000000;

private:
    QByteArray hmac(const QByteArray &key, const QByteArray &data) const;

    QCryptographicHash::Algorithm m_algorithm;
    QByteArray m_firstBare;
    QByteArray m_nonce;
    QString m_password;
    QByteArray m_serverSignature;
};
