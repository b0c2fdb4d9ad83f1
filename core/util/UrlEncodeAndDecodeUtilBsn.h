#pragma once

#include <QString>

#include <optional>

// Percent-encoding of UTF-8 text for form values and QR payloads.
class UrlEncodeAndDecodeUtilBsn
{
public:
    // Every character but ASCII letters, digits and "-_.~" becomes "%XX" per UTF-8 byte.
    static QString encodeString(const QString &text);
    // Replaces every "%XX" by its byte and reads the bytes as UTF-8; nothing when the escapes
    // are broken or do not form UTF-8. A "+" stays a "+".
    static std::optional<QString> decodeString(const QString &text);
};
