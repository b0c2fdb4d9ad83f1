// Writes core/util/PinyinTables.cpp: the GB2312 syllable table and the first-letter table
// of U+4E00..U+9FA5, from ICU's Han-Latin transliteration.
//
// First-level characters (zones 16-55) are ordered by pinyin in GB2312, so they are stored
// as ranges; a polyphone that ICU reads differently from its place (柞 read ZHA among ZUO)
// is fitted to its place by a monotone least-change fit over the whole level.
// Second-level characters (zones 56-87) are in radical order and are stored code by code.

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Source
{
    std::unique_ptr<icu::Transliterator> latin;
    UConverter *gb = nullptr;
};

std::string readingOf(Source &src, const icu::UnicodeString &ch)
{
    icu::UnicodeString s(ch);
    src.latin->transliterate(s);
    std::string out;
    s.toUTF8String(out);
    // Only a plain A-Z syllable counts; an untranslated character gives nothing.
    for (char c : out)
        if (c < 'A' || c > 'Z')
            return {};
    return out;
}

icu::UnicodeString gbChar(Source &src, int zone, int pos)
{
    const char bytes[2] = {char(zone + 0xA0), char(pos + 0xA0)};
    UChar u[4];
    UErrorCode err = U_ZERO_ERROR;
    const int n = ucnv_toUChars(src.gb, u, 4, bytes, 2, &err);
    // GB18030 also maps the empty positions (to private-use characters): keep only Han.
    if (U_FAILURE(err) || n != 1 || u[0] < 0x4E00 || u[0] > 0x9FFF)
        return {};
    return icu::UnicodeString(u, n);
}

// Every Mandarin reading that Unihan lists for a character, as upper-case ASCII syllables.
// Also the first reading of the dictionary field (kHanyuPinyin, else kMandarin) of each character.
std::map<UChar32, std::vector<std::string>> loadUnihan(const char *path, std::map<UChar32, std::string> &firstReading)
{
    static const std::vector<std::string> fields = {"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu"};
    std::unique_ptr<icu::Transliterator> ascii;
    UErrorCode err = U_ZERO_ERROR;
    ascii.reset(icu::Transliterator::createInstance("Latin-ASCII; Upper", UTRANS_FORWARD, err));
    std::map<UChar32, std::vector<std::string>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("U+", 0) != 0)
            continue;
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos)
            continue;
        if (std::find(fields.begin(), fields.end(), line.substr(t1 + 1, t2 - t1 - 1)) == fields.end())
            continue;
        const UChar32 cp = UChar32(std::stoul(line.substr(2, t1 - 2), nullptr, 16));
        icu::UnicodeString value = icu::UnicodeString::fromUTF8(line.substr(t2 + 1));
        ascii->transliterate(value);
        std::string text;
        value.toUTF8String(text);
        // Readings are words of letters; dictionary positions, counts and punctuation split them.
        std::string word;
        auto &list = out[cp];
        const std::string field = line.substr(t1 + 1, t2 - t1 - 1);
        for (char c : text + " ") {
            if (c >= 'A' && c <= 'Z') {
                word += c;
                continue;
            }
            if (word.empty())
                continue;
            if (std::find(list.begin(), list.end(), word) == list.end())
                list.push_back(word);
            // kHanyuPinyin sorts before kMandarin in the file, so it wins when both exist.
            if (field == "kHanyuPinyin" || field == "kMandarin")
                firstReading.emplace(cp, word);
            word.clear();
        }
    }
    return out;
}

// Non-decreasing assignment of syllables to the sequence with the fewest changes.
// A syllable costs nothing when it is one of the character's readings.
std::vector<int> monotoneFit(const std::vector<std::vector<int>> &readings, int alphabet)
{
    auto miss = [&](size_t i, int s) {
        return std::find(readings[i].begin(), readings[i].end(), s) == readings[i].end() ? 1 : 0;
    };
    const size_t n = readings.size();
    std::vector<std::vector<int>> cost(n, std::vector<int>(alphabet));
    std::vector<std::vector<int>> from(n, std::vector<int>(alphabet));
    for (int s = 0; s < alphabet; ++s)
        cost[0][s] = miss(0, s);
    for (size_t i = 1; i < n; ++i) {
        int best = cost[i - 1][0], bestAt = 0;
        for (int s = 0; s < alphabet; ++s) {
            if (cost[i - 1][s] < best) {
                best = cost[i - 1][s];
                bestAt = s;
            }
            cost[i][s] = best + miss(i, s);
            from[i][s] = bestAt;
        }
    }
    std::vector<int> out(n);
    out[n - 1] = int(std::min_element(cost[n - 1].begin(), cost[n - 1].end()) - cost[n - 1].begin());
    for (size_t i = n - 1; i > 0; --i)
        out[i - 1] = from[i][out[i]];
    return out;
}

bool check(bool ok, const std::string &what)
{
    std::cerr << (ok ? "ok   " : "FAIL ") << what << "\n";
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: gen_pinyin_tables <Unihan_Readings.txt> <output .cpp>\n";
        return 2;
    }
    Source src;
    UErrorCode err = U_ZERO_ERROR;
    src.latin.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Upper", UTRANS_FORWARD, err));
    src.gb = ucnv_open("GB18030", &err);
    if (U_FAILURE(err)) {
        std::cerr << "ICU: " << u_errorName(err) << "\n";
        return 1;
    }
    std::map<UChar32, std::string> dictionaryReading;
    const auto unihan = loadUnihan(argv[1], dictionaryReading);
    if (unihan.empty()) {
        std::cerr << "no readings in " << argv[1] << "\n";
        return 1;
    }

    // First level: codes and ICU readings in code order.
    std::vector<int> firstCodes;
    std::vector<std::string> firstReadings;
    std::vector<std::vector<std::string>> firstCandidates;
    for (int zone = 16; zone <= 55; ++zone)
        for (int pos = 1; pos <= 94; ++pos) {
            const icu::UnicodeString ch = gbChar(src, zone, pos);
            if (ch.isEmpty())
                continue;
            firstCodes.push_back(zone * 100 + pos);
            firstReadings.push_back(readingOf(src, ch));
            std::vector<std::string> candidates{firstReadings.back()};
            if (auto it = unihan.find(ch.char32At(0)); it != unihan.end())
                candidates.insert(candidates.end(), it->second.begin(), it->second.end());
            firstCandidates.push_back(candidates);
        }
    std::vector<std::string> alphabet(firstReadings.begin(), firstReadings.end());
    std::sort(alphabet.begin(), alphabet.end());
    alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
    alphabet.erase(std::remove(alphabet.begin(), alphabet.end(), std::string()), alphabet.end());
    std::vector<std::vector<int>> candidateIndex;
    for (const auto &list : firstCandidates) {
        candidateIndex.emplace_back();
        for (const auto &r : list)
            if (std::binary_search(alphabet.begin(), alphabet.end(), r))
                candidateIndex.back().push_back(int(std::lower_bound(alphabet.begin(), alphabet.end(), r) - alphabet.begin()));
    }
    const std::vector<int> fitted = monotoneFit(candidateIndex, int(alphabet.size()));
    int refitted = 0;
    for (size_t i = 0; i < fitted.size(); ++i)
        if (alphabet[fitted[i]] != firstReadings[i]) {
            ++refitted;
            std::cerr << "refit " << firstCodes[i] << " " << firstReadings[i] << " -> " << alphabet[fitted[i]] << "\n";
        }

    // Ranges of the first level; a range breaks where codes are not consecutive (zone ends).
    struct Range { int first, last; std::string syllable; };
    std::vector<Range> ranges;
    for (size_t i = 0; i < firstCodes.size(); ++i) {
        const std::string &syl = alphabet[fitted[i]];
        if (!ranges.empty() && ranges.back().syllable == syl && ranges.back().last + 1 == firstCodes[i])
            ranges.back().last = firstCodes[i];
        else
            ranges.push_back({firstCodes[i], firstCodes[i], syl});
    }

    // Second level, code by code.
    std::vector<std::string> second;
    for (int zone = 56; zone <= 87; ++zone)
        for (int pos = 1; pos <= 94; ++pos) {
            const icu::UnicodeString ch = gbChar(src, zone, pos);
            second.push_back(ch.isEmpty() ? std::string() : readingOf(src, ch));
        }

    // Syllable list shared by both levels.
    std::vector<std::string> syllables;
    for (const auto &r : ranges)
        syllables.push_back(r.syllable);
    for (const auto &s : second)
        if (!s.empty())
            syllables.push_back(s);
    std::sort(syllables.begin(), syllables.end());
    syllables.erase(std::unique(syllables.begin(), syllables.end()), syllables.end());
    auto sylIndex = [&](const std::string &s) {
        return s.empty() ? 0 : int(std::lower_bound(syllables.begin(), syllables.end(), s) - syllables.begin()) + 1;
    };

    // GB2312 syllable by Unicode character, for the first letters (keeps 沈 under CHEN as GB2312 does).
    std::map<UChar32, std::string> gbSyllable;
    for (size_t i = 0; i < firstCodes.size(); ++i)
        gbSyllable[gbChar(src, firstCodes[i] / 100, firstCodes[i] % 100).char32At(0)] = alphabet[fitted[i]];
    for (int i = 0; i < int(second.size()); ++i)
        if (!second[i].empty())
            gbSyllable[gbChar(src, 56 + i / 94, 1 + i % 94).char32At(0)] = second[i];

    std::string letters;
    int unread = 0;
    for (UChar32 c = 0x4E00; c <= 0x9FA5; ++c) {
        // The dictionary's first reading (沈 under CHEN), else ICU's, else the GB2312 place.
        std::string syl;
        if (auto it = dictionaryReading.find(c); it != dictionaryReading.end())
            syl = it->second;
        if (syl.empty())
            syl = readingOf(src, icu::UnicodeString(c));
        if (syl.empty())
            if (auto it = gbSyllable.find(c); it != gbSyllable.end())
                syl = it->second;
        char letter = syl.empty() ? 0 : char(syl[0] - 'A' + 'a');
        if (letter == 0) {
            ++unread;
            letter = '#';
        }
        letters.push_back(letter);
    }

    // Fixed points of the tables.
    auto rangeOf = [&](const std::string &s) {
        std::string out;
        for (const auto &r : ranges)
            if (r.syllable == s)
                out += (out.empty() ? "" : ",") + std::to_string(r.first) + "-" + std::to_string(r.last);
        return out;
    };
    auto secondCodes = [&](const std::string &s) {
        std::vector<int> out;
        for (int i = 0; i < int(second.size()); ++i)
            if (second[i] == s)
                out.push_back(5600 + (i / 94) * 100 + 1 + i % 94);
        return out;
    };
    auto letterOf = [&](char32_t c) { return letters[c - 0x4E00]; };
    std::cerr << "letters of 一丁七张王沈: " << letterOf(U'一') << letterOf(U'丁') << letterOf(U'七') << letterOf(U'张')
              << letterOf(U'王') << letterOf(U'沈') << "\n";
    bool ok = true;
    ok &= check(rangeOf("A") == "1601-1602", "A " + rangeOf("A"));
    ok &= check(rangeOf("AI") == "1603-1615", "AI " + rangeOf("AI"));
    ok &= check(rangeOf("BA") == "1637-1654", "BA " + rangeOf("BA"));
    ok &= check(rangeOf("BING") == "1788-1794,1801-1802", "BING " + rangeOf("BING"));
    ok &= check(rangeOf("ZU") == "5566-5573", "ZU " + rangeOf("ZU"));
    ok &= check(rangeOf("ZUO") == "5582-5589", "ZUO " + rangeOf("ZUO"));
    ok &= check(secondCodes("CHU") == std::vector<int>{5601, 5927, 6680, 6732, 7109, 7238, 7290, 7343, 8150, 8260, 8573, 8777}, "CHU codes");
    const auto wu = secondCodes("WU");
    ok &= check(wu.size() == 25 && wu[0] == 5603 && wu[1] == 5685 && wu[2] == 5867, "WU 25 codes");
    ok &= check(letterOf(U'一') == 'y' && letterOf(U'丁') == 'd' && letterOf(U'七') == 'q' && letterOf(U'张') == 'z'
                    && letterOf(U'王') == 'w' && letterOf(U'沈') == 'c',
                "first letters of 一丁七张王沈");
    ok &= check(letters.find_first_of("iuv") == std::string::npos, "no i, u or v");
    const long secondMapped = std::count_if(second.begin(), second.end(), [](const std::string &s) { return !s.empty(); });
    std::cerr << "syllables " << syllables.size() << ", first-level ranges " << ranges.size() << ", refitted "
              << refitted << ", second level mapped " << secondMapped << " of " << second.size()
              << ", characters without a reading " << unread << "\n";
    if (!ok)
        return 1;

    std::ofstream out(argv[2]);
    out << "// Generated by tools/pinyin/generate.sh from ICU's Han-Latin and the Unihan readings. Do not edit.\n\n"
           "#include \"core/util/PinyinTables.h\"\n\n"
           "namespace PinyinTables {\n\n";
    out << "const char *const syllables[] = {\n    \"\",";
    for (size_t i = 0; i < syllables.size(); ++i)
        out << (i % 10 == 9 ? "\n    " : " ") << "\"" << syllables[i] << "\",";
    out << "\n};\nconst int syllableCount = " << syllables.size() + 1 << ";\n\n";
    out << "const FirstLevelRange firstLevel[] = {\n";
    for (const auto &r : ranges)
        out << "    {" << r.first << ", " << r.last << ", " << sylIndex(r.syllable) << "},\n";
    out << "};\nconst int firstLevelCount = " << ranges.size() << ";\n\n";
    out << "// Codes 5601..8794, 94 per zone; 0 is no syllable.\nconst unsigned short secondLevel[] = {";
    for (size_t i = 0; i < second.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << sylIndex(second[i]) << ",";
    out << "\n};\n\n";
    out << "// U+4E00..U+9FA5; '#' where no reading is known.\nconst char firstLetters[] =";
    for (size_t i = 0; i < letters.size(); i += 100)
        out << "\n    \"" << letters.substr(i, 100) << "\"";
    out << ";\n\n} // namespace PinyinTables\n";
    return 0;
}
