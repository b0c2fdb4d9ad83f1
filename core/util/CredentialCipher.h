#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The reversible text cipher shared with the back end: AES-128-CBC with PKCS#7 padding
// under the configured key and vector, then Base64, then percent-encoding.
// Login names, phone numbers, codes and QR payloads travel only in this form.
class CredentialCipher
{
public:
    // E(text). Deterministic: the same text always gives the same result.
    static QString encrypt(const QString &text);
    // D(text). Nothing when any step fails (escapes, Base64, length, padding, UTF-8).
    static std::optional<QString> decrypt(const QString &text);

    // The raw steps, for callers holding their own key (the sample back end's tests).
    static QByteArray aesEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv);
    static std::optional<QByteArray> aesDecrypt(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv);
};
