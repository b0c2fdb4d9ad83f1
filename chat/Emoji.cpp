/*
 * Holds the table that ties emoji to text codes and builds emoji strings from code points. The
 * table stores plain numbers, and emojiWithCode() turns them into text on each request. Row order
 * is also the order of allEmoji(), from which FacialView takes its button tags.
 */
#include "chat/Emoji.h"

#include <QByteArray>

QString Emoji::emojiWithCode(int code)
{
    // Four UTF-8 bytes: 0xF0, then bits 12-17, 6-11 and 0-5 each as a continuation byte.
    QByteArray bytes;
    // The fixed lead byte carries no code bits, which is why codes from U+40000 up would lose
    // their top bits. For 0x1F60A the bytes are F0 9F 98 8A, which become two UTF-16 units in the
    // QString.
    bytes.append(char(0xF0));
    bytes.append(char(0x80 | ((code >> 12) & 0x3F)));
    bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
    bytes.append(char(0x80 | (code & 0x3F)));
    return QString::fromUtf8(bytes);
}

QStringList Emoji::allEmoji()
{
    QStringList list;
    for (const auto &row : table())
        list << emojiWithCode(row.first);
    return list;
}

const QList<QPair<int, QString>> &Emoji::table()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Codes and text codes must stay unique, or converting there and back would change an emoji.
    static const QList<QPair<int, QString>> rows{
        {0x1F60A, QStringLiteral("[):]")},  {0x1F603, QStringLiteral("[:D]")},   {0x1F609, QStringLiteral("[;)]")},
        {0x1F62E, QStringLiteral("[:-o]")}, {0x1F60B, QStringLiteral("[:p]")},   {0x1F60E, QStringLiteral("[(H)]")},
        {0x1F621, QStringLiteral("[:@]")},  {0x1F616, QStringLiteral("[:s]")},   {0x1F633, QStringLiteral("[:$]")},
        {0x1F61E, QStringLiteral("[:(]")},  {0x1F62D, QStringLiteral("[:'(]")},  {0x1F610, QStringLiteral("[:|]")},
        {0x1F607, QStringLiteral("[(a)]")}, {0x1F62C, QStringLiteral("[8o|]")},  {0x1F606, QStringLiteral("[8-|]")},
        {0x1F631, QStringLiteral("[+o(]")}, {0x1F385, QStringLiteral("[<o)]")},  {0x1F634, QStringLiteral("[|-)]")},
        {0x1F615, QStringLiteral("[*-)]")}, {0x1F637, QStringLiteral("[:-#]")},  {0x1F62F, QStringLiteral("[:-*]")},
        {0x1F60F, QStringLiteral("[^o)]")}, {0x1F611, QStringLiteral("[8-)]")},  {0x1F496, QStringLiteral("[(|)]")},
        {0x1F494, QStringLiteral("[(u)]")}, {0x1F319, QStringLiteral("[(S)]")},  {0x1F31F, QStringLiteral("[(*)]")},
        {0x1F31E, QStringLiteral("[(#)]")}, {0x1F308, QStringLiteral("[(R)]")},  {0x1F60D, QStringLiteral("[({)]")},
        {0x1F61A, QStringLiteral("[(})]")}, {0x1F48B, QStringLiteral("[(k)]")},  {0x1F339, QStringLiteral("[(F)]")},
        {0x1F342, QStringLiteral("[(W)]")}, {0x1F44D, QStringLiteral("[(D)]")},
    };
    return rows;
}
