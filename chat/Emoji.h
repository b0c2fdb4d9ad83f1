#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The chat's 35 emoji, in the order of the emoji panel, with their text codes.
class Emoji
{
public:
    // The one-character text of a code point (U+10000 .. U+3FFFF).
    static QString emojiWithCode(int code);
    // A new list of the 35 emoji, in panel order.
    static QStringList allEmoji();
    // (code point, text code) of each of the 35, in panel order.
    static const QList<QPair<int, QString>> &table();
};
