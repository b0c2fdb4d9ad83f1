#pragma once

// Generated data behind ChineseToPinyin (see tools/pinyin).
namespace PinyinTables {
struct FirstLevelRange
{
    unsigned short first;
    unsigned short last;
    unsigned short syllable;
};

extern const char *const syllables[]; // index 0 is the empty syllable
extern const int syllableCount;
extern const FirstLevelRange firstLevel[]; // ascending, zones 16-55
extern const int firstLevelCount;
extern const unsigned short secondLevel[]; // 32 zones of 94 positions, zones 56-87
extern const char firstLetters[];          // U+4E00..U+9FA5
} // namespace PinyinTables
