/*
 * Turns passwords into salted PBKDF2 strings and checks passwords against them. The hash method
 * joins scheme, iteration count, salt and derived key with '$', and parseStoredHash takes them
 * apart again. Since each string carries its own count and salt, verify works on strings made with
 * another count, while needsRehash reports those that differ from the current one.
 */
#include "im/local/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const char kHashScheme[] = "pbkdf2-sha256";
constexpr int kHashSaltBytes = 16;
// Parsing demands exactly this length, so changing it makes verify reject strings stored before.
constexpr int kHashOutBytes = 32;
// Refuses stored counts that would stall the service (a damaged or hostile row).
constexpr int kHashMaxIterations = 10000000;

// An empty result means the derivation failed.
QByteArray derivePasswordKey(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashOutBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// On false, parsed may already be partly filled and must not be used.
bool parseStoredHash(const QString &stored, ParsedHash *parsed)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kHashScheme))
        return false;
    bool ok = false;
    parsed->iterations = parts[1].toInt(&ok);
    parsed->salt = QByteArray::fromBase64(parts[2].toLatin1());
    parsed->hash = QByteArray::fromBase64(parts[3].toLatin1());
    return ok && parsed->iterations > 0 && parsed->iterations <= kHashMaxIterations && !parsed->salt.isEmpty()
        && parsed->hash.size() == kHashOutBytes;
}

} // namespace

// Clamped to the range parseStoredHash accepts, so an instance can read back its own output: 0
// becomes 1.
PasswordHash::PasswordHash(int iterations)
    : m_iterations(qBound(1, iterations, kHashMaxIterations))
{
}

QString PasswordHash::hash(const QString &password) const
{
    QByteArray salt(kHashSaltBytes, Qt::Uninitialized);
    // Without random bytes the result is an empty string, which verify refuses because it does not
    // split into four parts.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        return {};
    const QByteArray derived = derivePasswordKey(password, salt, m_iterations);
    if (derived.isEmpty())
        return {};
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kHashScheme))
        .arg(m_iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derived.toBase64()));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    ParsedHash parsed;
    if (!parseStoredHash(stored, &parsed))
        return false;
    const QByteArray derived = derivePasswordKey(password, parsed.salt, parsed.iterations);
    // The size test also catches a failed derivation, 0 against 32 bytes, before the comparison
    // reads both buffers.
    return derived.size() == parsed.hash.size()
        && CRYPTO_memcmp(derived.constData(), parsed.hash.constData(), size_t(derived.size())) == 0;
}

// True for an unreadable string and for a count that is higher or lower than the current one.
bool PasswordHash::needsRehash(const QString &stored) const
{
    ParsedHash parsed;
    return !parseStoredHash(stored, &parsed) || parsed.iterations != m_iterations;
}

bool PasswordHash::equalInConstantTime(const QString &a, const QString &b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the UTF-8 lengths must
    // match first.
    if (left.size() != right.size())
        return false;
    return CRYPTO_memcmp(left.constData(), right.constData(), size_t(left.size())) == 0;
}
