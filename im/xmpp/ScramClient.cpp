/*
 * Computes the client's messages of one SCRAM login and checks the server's answer. The
 * constructor fixes the nonce and the bare first message, which final needs again for the text
 * both sides sign; final leaves the expected server signature for verify. Each login therefore
 * takes a new object.
 */
#include "im/xmpp/ScramClient.h"

#include <QByteArrayList>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

// SCRAM usernames escape ',' and '='.
QByteArray saslName(const QString &username)
{
    QByteArray out;
    for (char c : username.toUtf8()) {
        if (c == ',')
            out += "=2C";
        else if (c == '=')
            out += "=3D";
        else
            out += c;
    }
    return out;
}

// "a=1,b=2" → value of key, or a null array.
QByteArray field(const QByteArray &message, char key)
{
    // Values may hold '=' themselves, so only the two leading characters are cut off: "s=QQ=="
    // gives "QQ==" for key s.
    for (const QByteArray &part : message.split(',')) {
        if (part.size() >= 2 && part.at(0) == key && part.at(1) == '=')
            return part.mid(2);
    }
    return {};
}

} // namespace

ScramClient::ScramClient(QCryptographicHash::Algorithm algorithm, const QString &username,
                         const QString &password, const QByteArray &nonce)
    : m_algorithm(algorithm)
    , m_password(password)
{
    m_nonce = nonce;
    if (m_nonce.isEmpty()) {
        QByteArray random(24, Qt::Uninitialized);
        QRandomGenerator::system()->generate(random.begin(), random.end());
        m_nonce = random.toBase64();
    }
    m_firstBare = "n=" + saslName(username) + ",r=" + m_nonce;
}

QString ScramClient::mechanismName(QCryptographicHash::Algorithm algorithm)
{
    return algorithm == QCryptographicHash::Sha256 ? QStringLiteral("SCRAM-SHA-256")
                                                   : QStringLiteral("SCRAM-SHA-1");
}

QByteArray ScramClient::first() const
{
    return "n,," + m_firstBare;
}

QByteArray ScramClient::hmac(const QByteArray &key, const QByteArray &data) const
{
    return QMessageAuthenticationCode::hash(data, key, m_algorithm);
}

QByteArray ScramClient::final(const QByteArray &serverFirst)
{
    const QByteArray nonce = field(serverFirst, 'r');
    const QByteArray salt = QByteArray::fromBase64(field(serverFirst, 's'));
    bool ok = false;
    const int iterations = field(serverFirst, 'i').toInt(&ok);
    // The server's nonce must be ours plus something of its own: for "abc", "abcX" passes and
    // "abc" does not. An m field announces a mandatory extension, which a client that does not
    // know it has to refuse.
    if (field(serverFirst, 'm').size() || !nonce.startsWith(m_nonce) || nonce.size() <= m_nonce.size()
        || salt.isEmpty() || !ok || iterations < 1 || iterations > kMaxIterations)
        return {};

    const int hashLength = QCryptographicHash::hashLength(m_algorithm);
    const QByteArray salted = QPasswordDigestor::deriveKeyPbkdf2(m_algorithm, m_password.toUtf8(), salt,
                                                                 iterations, quint64(hashLength));
    // From here on a second call could not compute a right proof.
    m_password.clear();
    const QByteArray clientKey = hmac(salted, "Client Key");
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, m_algorithm);
    const QByteArray withoutProof = "c=biws,r=" + nonce; // biws = base64("n,,")
    const QByteArray authMessage = m_firstBare + ',' + serverFirst + ',' + withoutProof;
    const QByteArray signature = hmac(storedKey, authMessage);
    // The server computes the same signature, undoes the XOR to get the client key and compares
    // its hash with the stored key.
    QByteArray proof = clientKey;
    for (int i = 0; i < proof.size(); ++i)
        proof[i] = char(proof.at(i) ^ signature.at(i));
    m_serverSignature = hmac(hmac(salted, "Server Key"), authMessage);
    return withoutProof + ",p=" + proof.toBase64();
}

bool ScramClient::verify(const QByteArray &serverFinal) const
{
    // Without a completed final, an empty v would match the empty signature.
    if (m_serverSignature.isEmpty())
        return false;
    const QByteArray v = QByteArray::fromBase64(field(serverFinal, 'v'));
    if (v.size() != m_serverSignature.size())
        return false;
    // Differences are gathered over all bytes instead of stopping at the first.
    char diff = 0;
    for (int i = 0; i < v.size(); ++i)
        diff |= char(v.at(i) ^ m_serverSignature.at(i));
    return diff == 0;
}
