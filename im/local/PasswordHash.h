#pragma once

#include <QString>

// Salted slow hashes of account passwords (PBKDF2-HMAC-SHA256 with a random salt each), so
// that the service's files never hold a password in a form that can be turned back. The
// stored text is "pbkdf2-sha256$ITERATIONS$SALT$HASH" with Base64 salt and hash.
class PasswordHash
{
public:
    // About 50 ms of one core here (0.38 us an iteration), measured with OpenSSL 3.
    static constexpr int kDefaultIterations = 130000;

    explicit PasswordHash(int iterations = kDefaultIterations);

    int iterations() const { return m_iterations; }
    QString hash(const QString &password) const;
    // Checks with the stored text's own count; compares in constant time.
    static bool verify(const QString &password, const QString &stored);
    // A stored text of another form or count than this hasher makes.
    bool needsRehash(const QString &stored) const;
    // Equality of two texts' bytes in time that does not depend on where they differ.
    static bool equalInConstantTime(const QString &a, const QString &b);

private:
    int m_iterations;
};
