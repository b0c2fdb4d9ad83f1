/*
 * Reads JSON text in one forward pass, without building a document tree. The caller peeks at the
 * next value's kind, then reads it, skips it, or enters it and loops over its keys or elements,
 * and ends with finish(). All methods share one cursor, a depth count and a failure flag that
 * nothing here clears, so a false from a loop step means either "closed" or "failed" and the flag
 * tells which. Input that QJsonDocument might treat differently is refused rather than
 * interpreted.
 */
#include "core/model/JsonPullReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which the escape reader takes as an
// error.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

JsonPullReader::JsonPullReader(QByteArrayView text, int maxDepth)
    : m_p(text.data())
    , m_end(text.data() + text.size())
    , m_maxDepth(maxDepth)
{
}

// Returns false so that callers can record the failure and leave in one statement.
bool JsonPullReader::fail()
{
    m_failed = true;
    return false;
}

void JsonPullReader::skipSpace()
{
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
}

bool JsonPullReader::expect(char c)
{
    skipSpace();
    if (m_p == m_end || *m_p != c)
        return fail();
    ++m_p;
    return true;
}

// Consumes only white space, so calling it twice gives the same kind. The kind rests on the first
// byte alone: "nul" peeks as Null and fails only when it is read.
JsonPullReader::Kind JsonPullReader::peek()
{
    if (m_failed)
        return Kind::None;
    skipSpace();
    if (m_p == m_end) {
        fail();
        return Kind::None;
    }
    switch (*m_p) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
        return Kind::True;
    case 'f':
        return Kind::False;
    case 'n':
        return Kind::Null;
    default:
        if (*m_p == '-' || isDigit(*m_p))
            return Kind::Number;
        fail();
        return Kind::None;
    }
}

bool JsonPullReader::enter(char open)
{
    if (m_failed || !expect(open))
        return fail();
    // The limit counts open containers: with a maximum of 2, "[[" passes and a third "[" fails. It
    // also bounds the recursion of skipValue().
    if (++m_depth > m_maxDepth)
        return fail();
    // One flag serves all levels, because a parent's flag is already cleared by the time its entry
    // is read. Closing a child clears it again, so the parent then asks for a comma.
    m_first = true;
    return true;
}

bool JsonPullReader::enterObject()
{
    return enter('{');
}

bool JsonPullReader::enterArray()
{
    return enter('[');
}

bool JsonPullReader::nextEntry(char close)
{
    if (m_failed)
        return false;
    skipSpace();
    if (m_p == m_end)
        return fail();
    if (*m_p == close) {
        ++m_p;
        --m_depth;
        m_first = false;
        return false;
    }
    if (m_first) {
        m_first = false;
        return true;
    }
    // Only the comma is consumed. In "[1,]" this step succeeds and the following read fails on the
    // bracket, so trailing commas are refused.
    return expect(',');
}

// The key is a view into the input, valid only as long as that text. When `escaped` is set, its
// bytes still hold backslash sequences and cannot be compared directly with a plain name.
bool JsonPullReader::nextKey(QByteArrayView *key, bool *escaped)
{
    if (!nextEntry('}'))
        return false;
    skipSpace();
    if (m_p == m_end || *m_p != '"')
        return fail();
    const char *start = m_p + 1;
    // Keys are given as their raw bytes, checked like any string.
    if (!scanString(nullptr))
        return false;
    *key = QByteArrayView(start, m_p - 1 - start);
    *escaped = key->contains('\\');
    return expect(':');
}

bool JsonPullReader::nextElement()
{
    return nextEntry(']');
}

// Checks one multi-byte character and moves `at` past it only on success. The lead byte sets how
// many bytes follow and narrows the second: E0 80 80 fails because after E0 the second byte must
// be at least A0.
bool JsonPullReader::scanUtf8(const char **at)
{
    // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
    const auto *p = reinterpret_cast<const unsigned char *>(*at);
    const auto *end = reinterpret_cast<const unsigned char *>(m_end);
    const unsigned char b0 = p[0];
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return fail();
    }
    // The length test comes first so that p[1] is not read beyond the end.
    if (end - p <= more || p[1] < lo || p[1] > hi)
        return fail();
    for (int i = 2; i <= more; ++i) {
        if (!isContinuation(p[i]))
            return fail();
    }
    *at += more + 1;
    return true;
}

bool JsonPullReader::scanEscape(const char **at, char16_t units[2], int *count)
{
    // *at is just past the backslash.
    const char *p = *at;
    if (p == m_end)
        return fail();
    *count = 1;
    switch (*p) {
    case '"': units[0] = u'"'; break;
    case '\\': units[0] = u'\\'; break;
    case '/': units[0] = u'/'; break;
    case 'b': units[0] = u'\b'; break;
    case 'f': units[0] = u'\f'; break;
    case 'n': units[0] = u'\n'; break;
    case 'r': units[0] = u'\r'; break;
    case 't': units[0] = u'\t'; break;
    case 'u': {
        auto hex4 = [this](const char *h, char16_t *unit) {
            if (m_end - h < 4)
                return false;
            int v = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = hexDigit(h[i]);
                if (d < 0)
                    return false;
                v = v * 16 + d;
            }
            *unit = char16_t(v);
            return true;
        };
        if (!hex4(p + 1, &units[0]))
            return fail();
        p += 5;
        // A surrogate must come as a whole pair; a lone one is left to QJsonDocument.
        if (units[0] >= 0xDC00 && units[0] <= 0xDFFF)
            return fail();
        if (units[0] >= 0xD800 && units[0] <= 0xDBFF) {
            if (m_end - p < 6 || p[0] != '\\' || p[1] != 'u' || !hex4(p + 2, &units[1])
                || units[1] < 0xDC00 || units[1] > 0xDFFF)
                return fail();
            p += 6;
            *count = 2;
        }
        *at = p;
        return true;
    }
    default:
        return fail();
    }
    *at = p + 1;
    return true;
}

// With a null `out` the string is checked but not decoded, which is how keys and skipped values
// pass through.
bool JsonPullReader::scanString(QString *out)
{
    // m_p is at the opening quote.
    const char *p = ++m_p;
    const char *segment = p;
    bool escaped = false;
    QString decoded;
    for (;;) {
        while (p < m_end && static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) < 0x80
               && *p != '"' && *p != '\\')
            ++p;
        if (p == m_end)
            return fail();
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"')
            break;
        if (c == '\\') {
            if (out) {
                // Raw bytes are decoded in runs that end at a backslash or the closing quote, so
                // no UTF-8 character is split. For a\nb the run "a" is appended, then the line
                // feed, and a new run starts at "b".
                decoded.append(QString::fromUtf8(segment, p - segment));
                escaped = true;
            }
            ++p;
            char16_t units[2];
            int count = 0;
            if (!scanEscape(&p, units, &count))
                return false;
            if (out)
                decoded.append(reinterpret_cast<const QChar *>(units), count);
            segment = p;
        } else if (c >= 0x80) {
            if (!scanUtf8(&p))
                return false;
        } else if (c == 0) {
            return fail(); // a NUL byte: left to QJsonDocument
        } else {
            ++p; // other control characters are taken as they are, as QJsonDocument takes them
        }
    }
    if (out) {
        if (escaped) {
            decoded.append(QString::fromUtf8(segment, p - segment));
            *out = std::move(decoded);
        } else {
            *out = QString::fromUtf8(segment, p - segment); // "" gives an empty, not a null, text
        }
    }
    m_p = p + 1;
    return true;
}

bool JsonPullReader::readString(QString *out)
{
    if (peek() != Kind::String)
        return fail();
    return scanString(out);
}

bool JsonPullReader::scanNumber(QJsonValue *out)
{
    const char *start = m_p;
    const char *p = m_p;
    if (*p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return fail();
    bool nonZeroDigit = false;
    // A leading zero ends the integer part. In "01" the number is 0, and the leftover "1" fails at
    // the next comma, bracket or end check.
    if (*p == '0') {
        ++p;
    } else {
        nonZeroDigit = true;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    const char *intEnd = p;
    bool whole = true;
    if (p < m_end && *p == '.') {
        whole = false;
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p)) {
            nonZeroDigit = nonZeroDigit || *p != '0';
            ++p;
        }
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    m_p = p;
    // As QJsonDocument holds them: integers that fit 64 bits exactly, the rest as doubles.
    if (whole) {
        const int digits = int(intEnd - start) - (*start == '-' ? 1 : 0);
        // Eighteen digits stay below 2^63, so this loop cannot overflow. "-12" spans three
        // characters, gives digits = 2, builds 12 and is then negated.
        if (digits <= 18) {
            qint64 v = 0;
            for (const char *d = intEnd - digits; d < intEnd; ++d)
                v = v * 10 + (*d - '0');
            if (out)
                *out = QJsonValue(*start == '-' ? -v : v);
            return true;
        }
        // Longer integers may or may not fit; from_chars reports overflow, and those that do not
        // fit go on to be read as doubles.
        qint64 v = 0;
        const auto [end, error] = std::from_chars(start, intEnd, v);
        if (error == std::errc() && end == intEnd) {
            if (out)
                *out = QJsonValue(v);
            return true;
        }
    }
    double d = 0;
    const auto [end, error] = std::from_chars(start, p, d);
    // Out of range either way (infinite, or a non-zero number read as zero or subnormal):
    // QJsonDocument refuses some of these, so all are left to it.
    if (error != std::errc() || end != p || !std::isfinite(d)
        || (nonZeroDigit && std::fpclassify(d) != FP_NORMAL))
        return fail();
    if (out)
        *out = QJsonValue(d);
    return true;
}

bool JsonPullReader::scanLiteral(const char *word, int length)
{
    if (m_end - m_p < length || std::memcmp(m_p, word, size_t(length)) != 0)
        return fail();
    m_p += length;
    return true;
}

// `out` may be null to check only. For literals it is set before the word is verified, so its
// content counts only when the result is true.
bool JsonPullReader::scanScalar(Kind kind, QJsonValue *out)
{
    switch (kind) {
    case Kind::String: {
        if (!out)
            return scanString(nullptr);
        QString text;
        if (!scanString(&text))
            return false;
        *out = QJsonValue(text);
        return true;
    }
    case Kind::Number:
        return scanNumber(out);
    case Kind::True:
        if (out)
            *out = QJsonValue(true);
        return scanLiteral("true", 4);
    case Kind::False:
        if (out)
            *out = QJsonValue(false);
        return scanLiteral("false", 5);
    case Kind::Null:
        if (out)
            *out = QJsonValue(QJsonValue::Null);
        return scanLiteral("null", 4);
    default:
        return fail();
    }
}

bool JsonPullReader::readScalar(QJsonValue *out)
{
    return scanScalar(peek(), out);
}

bool JsonPullReader::skipValue()
{
    const Kind kind = peek();
    switch (kind) {
    case Kind::Object: {
        if (!enterObject())
            return false;
        QByteArrayView key;
        bool escaped = false;
        while (nextKey(&key, &escaped)) {
            if (!skipValue())
                return false;
        }
        // The loop ends both at the closing brace and on an error; only the flag separates them.
        return !m_failed;
    }
    case Kind::Array:
        if (!enterArray())
            return false;
        while (nextElement()) {
            if (!skipValue())
                return false;
        }
        return !m_failed;
    default:
        return scanScalar(kind, nullptr);
    }
}

bool JsonPullReader::skipValueText(QByteArrayView *text)
{
    // Leading space is skipped first so that the view starts at the value itself; it ends right
    // after the value's last byte and points into the input.
    skipSpace();
    const char *start = m_p;
    if (!skipValue())
        return false;
    *text = QByteArrayView(start, m_p - start);
    return true;
}

// Succeeds only when each entered container was closed and nothing but white space remains, so
// text such as "{} x" is refused.
bool JsonPullReader::finish()
{
    if (m_failed || m_depth != 0)
        return fail();
    skipSpace();
    return m_p == m_end || fail();
}
