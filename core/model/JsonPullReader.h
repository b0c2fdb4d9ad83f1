#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

// A strict pull reader over JSON text in UTF-8: the caller asks for one value at a time and
// nothing is built that it does not ask for. It accepts only text that QJsonDocument reads to
// the same values; anything else (a syntax error, a byte-order mark, a lone surrogate, a
// number out of double range, a NUL byte in a string, nesting deeper than its cap) stops it
// for good, and its caller then leaves the text to QJsonDocument.
class JsonPullReader
{
public:
    enum class Kind { Object, Array, String, Number, True, False, Null, None };

    JsonPullReader(QByteArrayView text, int maxDepth);

    bool failed() const { return m_failed; }
    // Stops the reader for a reason of the caller's; always false.
    bool fail();

    // The kind of the next value (after white space); None, and stopped, when none starts here.
    Kind peek();

    // An object: enterObject, then nextKey until it returns false (at the closing brace, or
    // when stopped). Each key is followed by exactly one value the caller reads or skips.
    // The key is its raw bytes between the quotes; `escaped` tells that it holds escapes.
    bool enterObject();
    bool nextKey(QByteArrayView *key, bool *escaped);
    // An array: enterArray, then nextElement until it returns false.
    bool enterArray();
    bool nextElement();

    bool readString(QString *out);
    // A string, number, true, false or null as QJsonDocument holds it: whole numbers that fit
    // 64 bits as integers, other numbers as doubles.
    bool readScalar(QJsonValue *out);
    // Reads past the next value, checking it as strictly as any other.
    bool skipValue();
    // Skips the next value and gives its text.
    bool skipValueText(QByteArrayView *text);
    // After the document's value: only white space may follow.
    bool finish();

private:
    void skipSpace();
    bool expect(char c);
    bool scanString(QString *out);
    bool scanUtf8(const char **p);
    bool scanEscape(const char **p, char16_t units[2], int *count);
    bool scanNumber(QJsonValue *out);
    // A string, number or literal of the given kind; its value is kept when `out` is set.
    bool scanScalar(Kind kind, QJsonValue *out);
    bool scanLiteral(const char *word, int length);
    bool enter(char open);
    // Past the comma before the container's next entry; false at its closing bracket.
    bool nextEntry(char close);

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    int m_maxDepth;
    bool m_first = false; // just entered a container: no comma before its first entry
    bool m_failed = false;
};
