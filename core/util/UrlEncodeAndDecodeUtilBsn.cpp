/*
 * Turns text into percent-escaped UTF-8 and back. Decoding collects bytes first and reads
 * characters only at the end, because one character may span several escapes.
 */
#include "core/util/UrlEncodeAndDecodeUtilBsn.h"

#include <QStringDecoder>
#include <QUrl>

namespace {
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

QString UrlEncodeAndDecodeUtilBsn::encodeString(const QString &text)
{
    // toPercentEncoding leaves exactly the unreserved set "A-Za-z0-9-._~" alone.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QString> UrlEncodeAndDecodeUtilBsn::decodeString(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // Two more bytes must follow the "%": for "%4", i + 2 equals the size and decoding fails.
        if (i + 2 >= in.size() || !isHexDigit(in[i + 1]) || !isHexDigit(in[i + 2]))
            return std::nullopt;
        bytes.append(static_cast<char>(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}
