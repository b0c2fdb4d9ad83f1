/*
 * Checks the conversion of Chinese text to upper-case pinyin, the letter used to file a text in an
 * index, and the tables behind both. The conversion walks over the bytes of the GB-encoded text
 * and looks up a syllable by zone * 100 + position; whole strings test the walk, while the table
 * tests query codes directly, so a failure tells which of the two broke. The index letter comes
 * from a separate table with one entry per character, so the two can disagree about the same
 * character.
 */
#include "core/util/ChineseToPinyin.h"
#include "core/util/PinyinTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The name becomes part of the GoogleTest name, so it has to be unique and made of letters and
// digits.
struct PinyinCase
{
    const char *name;
    const char *text;
    const char *expected;
};

class Pinyin : public ::testing::TestWithParam<PinyinCase>
{
};

TEST_P(Pinyin, OfText)
{
    EXPECT_EQ(ChineseToPinyin::pinyinFromChineseString(QString::fromUtf8(GetParam().text)),
              QString::fromLatin1(GetParam().expected));
}

// Single bytes from 96 up are lowered by 32, which turns letters into capitals but also ` (96)
// into @ (64) and { (123) into [ (91). A character with several readings has one fixed syllable,
// whatever stands around it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pinyin,
    ::testing::Values(PinyinCase{"Name", "张三", "ZHANGSAN"},
                      PinyinCase{"LatinDigitsBlank", "Tom 3", "TOM 3"},
                      PinyinCase{"Mixed", "李a1", "LIA1"},
                      PinyinCase{"PolyphoneByPlace", "谁沈长", "SHUISHENCHANG"},
                      PinyinCase{"SecondLevel", "亍", "CHU"},
                      PinyinCase{"SixHighAsciiValuesLowered", "`{|}~", "@[\\]^"},
                      PinyinCase{"FullWidthComma", "张，三", "ZHANGSAN"},
                      // 張 is 8F 88: both bytes are skipped.
                      PinyinCase{"TraditionalOutsideGb2312", "張三", "SAN"},
                      // An emoji is 94 39 FC 36: the digit bytes stay, FC before 36 is skipped.
                      PinyinCase{"FourByteSequence", "😀张", "96ZHANG"},
                      // 伆 is 81 B0: its trail byte pairs with 啊's lead byte B0 (code 1616, AN);
                      // 啊's trail byte A1 is then last and skipped.
                      PinyinCase{"TrailBytePairsWithNext", "伆啊", "AN"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PinyinEdges, EmptyGivesNothingAndSymbolsGiveEmptyText)
{
    // Null and empty input both give a null string.
    EXPECT_TRUE(ChineseToPinyin::pinyinFromChineseString(QString()).isNull());
    EXPECT_TRUE(ChineseToPinyin::pinyinFromChineseString(QStringLiteral("")).isNull());
    const QString symbols = ChineseToPinyin::pinyinFromChineseString(QStringLiteral("，。"));
    // isEmpty() also holds for a null string, so callers should not rely on telling the two apart
    // here.
    EXPECT_TRUE(symbols.isEmpty());
}

TEST(PinyinTable, FixedCodes)
{
    // Mostly the first and last codes of a syllable's run, such as BING from 1788 over the zone
    // border to 1802. Codes outside the table give an empty string, not null: 1795 has position
    // 95, but a zone ends at 94, and 5590 lies just behind the last first-level character.
    const std::pair<int, const char *> codes[] = {
        {1601, "A"},    {1602, "A"},    {1603, "AI"},   {1615, "AI"},   {1616, "AN"},  {1624, "AN"},
        {1625, "ANG"},  {1628, "AO"},   {1637, "BA"},   {1654, "BA"},   {1788, "BING"}, {1794, "BING"},
        {1801, "BING"}, {1802, "BING"}, {5566, "ZU"},   {5574, "ZUAN"}, {5576, "ZUI"}, {5580, "ZUN"},
        {5582, "ZUO"},  {5589, "ZUO"},  {5601, "CHU"},  {8777, "CHU"},  {5603, "WU"},  {1795, ""},
        {1500, ""},     {1501, ""},     {5590, ""},     {8795, ""},     {8801, ""},    {0, ""}};
    for (const auto &[code, syllable] : codes)
        EXPECT_STREQ(ChineseToPinyin::syllableForCode(code), syllable) << code;
}

TEST(PinyinTable, FirstLevelIsCompleteAndInAlphabeticalOrder)
{
    std::string previous;
    for (int zone = 16; zone <= 55; ++zone)
        for (int pos = 1; pos <= (zone == 55 ? 89 : 94); ++pos) {
            const std::string syllable = ChineseToPinyin::syllableForCode(zone * 100 + pos);
            ASSERT_FALSE(syllable.empty()) << zone * 100 + pos;
            // First-level characters are sorted by pinyin, so an entry in the wrong place breaks
            // the order.
            EXPECT_LE(previous, syllable) << zone * 100 + pos;
            previous = syllable;
        }
}

TEST(PinyinTable, SecondLevelCountsOfFixedSyllables)
{
    int chu = 0, wu = 0, mapped = 0;
    // Covers zones 56 to 87 without gaps. Each entry is an index into syllables, and one that
    // leads to an empty string has no reading.
    for (int i = 0; i < 32 * 94; ++i) {
        const char *syllable = PinyinTables::syllables[PinyinTables::secondLevel[i]];
        mapped += *syllable != 0;
        chu += std::strcmp(syllable, "CHU") == 0;
        wu += std::strcmp(syllable, "WU") == 0;
    }
    EXPECT_EQ(chu, 12);
    EXPECT_EQ(wu, 25);
    EXPECT_GE(mapped, 2825);
}

TEST(IndexLetter, OfText)
{
    // The first character alone decides. U+9FA6 lies one past the end of the table and must not be
    // looked up. 沈 is filed under C here, although the conversion reads it as SHEN.
    const std::pair<const char *, char> cases[] = {
        {"", '#'},   {"3abc", '#'}, {" x", '#'},   {"\xE9\xBE\xA6", '#'} /* U+9FA6 */,
        {"张", 'Z'}, {"王", 'W'},   {"沈", 'C'},   {"一", 'Y'},
        {"丁", 'D'}, {"七", 'Q'},   {"abc", 'A'},  {"Zoo", 'Z'}, {"，", '#'}};
    for (const auto &[text, letter] : cases)
        EXPECT_EQ(ChineseToPinyin::sortSectionTitle(QString::fromUtf8(text)), QLatin1Char(letter)) << text;
}

TEST(IndexLetter, TableHasNoIUV)
{
    const std::string letters(PinyinTables::firstLetters);
    // The table is indexed by distance from U+4E00, so a missing or extra letter would shift every
    // character after it.
    ASSERT_EQ(letters.size(), 0x9FA5 - 0x4E00 + 1u);
    // No pinyin syllable begins with i, u or v. The letters are stored in lower case, while
    // sortSectionTitle returns capitals.
    EXPECT_EQ(letters.find_first_not_of("abcdefghjklmnopqrstwxyz#"), std::string::npos);
    EXPECT_LT(std::count(letters.begin(), letters.end(), '#'), 50);
}

} // namespace
