#pragma once

#include <QChar>
#include <QString>

// Upper-case pinyin of Chinese names for sorting, and their index letters.
class ChineseToPinyin
{
public:
    // The text's GB18030 bytes walked one GB2312 character or one ASCII byte at a time:
    // syllables without separators, ASCII letters raised to upper case, anything else
    // dropped ("张三" → "ZHANGSAN", "Tom 3" → "TOM 3"). A null QString for an empty text.
    static QString pinyinFromChineseString(const QString &text);
    // 'A'..'Z', or '#' for an empty text and a first character that is neither a Latin
    // letter nor a character of U+4E00..U+9FA5.
    static QChar sortSectionTitle(const QString &text);
    // The syllable of a GB2312 zone-position code (1601 for 啊); empty when it has none.
    static const char *syllableForCode(int code);
};
