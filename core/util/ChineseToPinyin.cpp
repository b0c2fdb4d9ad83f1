/*
 * Looks up pinyin in tables, along two separate paths. Whole texts are converted by ICU to GB18030
 * bytes, whose two-byte pairs become zone-position codes that select a syllable. Section letters
 * skip that conversion and index another table by the first UTF-16 unit.
 */
#include "core/util/ChineseToPinyin.h"

#include "core/util/PinyinTables.h"

#include <QByteArray>

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace {

struct ConverterClose
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};

// ICU converters are not thread-safe; each thread keeps its own.
UConverter *gb18030()
{
    // Opened once per thread and closed when the thread ends. A failed open leaves null for the
    // rest of that thread, and its conversions then give empty bytes.
    thread_local std::unique_ptr<UConverter, ConverterClose> converter = [] {
        UErrorCode err = U_ZERO_ERROR;
        return std::unique_ptr<UConverter, ConverterClose>(ucnv_open("GB18030", &err));
    }();
    return converter.get();
}

QByteArray toGb18030(const QString &text)
{
    UConverter *conv = gb18030();
    if (!conv)
        return QByteArray();
    // GB18030 needs at most four bytes per UTF-16 unit, so the result always fits; the unwritten
    // tail is cut off below.
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &err);
    if (U_FAILURE(err))
        return QByteArray();
    out.truncate(n);
    return out;
}

constexpr int kFirstZone = 16;
constexpr int kSecondLevelFirstZone = 56;
constexpr int kLastZone = 87;
constexpr int kPositions = 94;

} // namespace

const char *ChineseToPinyin::syllableForCode(int code)
{
    const int zone = code / 100;
    const int pos = code % 100;
    if (pos < 1 || pos > kPositions || zone < kFirstZone || zone > kLastZone)
        return "";
    // Second-level zones are a flat array of 94 entries each: code 5702 reads index (57 - 56) * 94
    // + 2 - 1 = 95.
    if (zone >= kSecondLevelFirstZone)
        return PinyinTables::syllables[PinyinTables::secondLevel[(zone - kSecondLevelFirstZone) * kPositions + pos - 1]];
    const auto *begin = PinyinTables::firstLevel;
    const auto *end = begin + PinyinTables::firstLevelCount;
    // Finds the first range starting after the code, so the one before it is the only candidate.
    // The ranges must stay sorted by `first`, and a code in a gap between them gives "".
    const auto *it = std::upper_bound(begin, end, code,
                                      [](int c, const PinyinTables::FirstLevelRange &r) { return c < r.first; });
    if (it == begin || code > (it - 1)->last)
        return "";
    return PinyinTables::syllables[(it - 1)->syllable];
}

QString ChineseToPinyin::pinyinFromChineseString(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QByteArray bytes = toGb18030(text);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve(n * 3);
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            out.append(char(c > 95 ? c - 32 : c));
            ++i;
        } else if (c >= 0xA1 && i + 1 < n && b[i + 1] >= 0xA1) {
            // Both bytes carry an offset of 0xA0 (160), and 160 * 100 + 160 = 16160. For 啊, bytes
            // 176 and 161 give 17600 + 161 - 16160 = 1601.
            out.append(syllableForCode(c * 100 + b[i + 1] - 16160));
            i += 2;
        } else {
            ++i; // a lead byte outside GB2312 alone
        }
    }
    return QString::fromLatin1(out.constData(), out.size());
}

QChar ChineseToPinyin::sortSectionTitle(const QString &text)
{
    if (text.isEmpty())
        return QLatin1Char('#');
    const char16_t c = text.at(0).unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return QChar(c).toUpper();
    if (c >= 0x4E00 && c <= 0x9FA5) {
        // The table holds lower-case letters or '#', one entry for each of the 20902 characters
        // from U+4E00 to U+9FA5.
        const char letter = PinyinTables::firstLetters[c - 0x4E00];
        return letter == '#' ? QLatin1Char('#') : QLatin1Char(char(letter - 'a' + 'A'));
    }
    return QLatin1Char('#');
}
