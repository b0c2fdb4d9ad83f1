/*
 * Swaps the emoji of Emoji::table() for their text codes and back, one replace pass per row over a
 * copy of the text.
 */
#include "chat/ConvertToCommonEmoticonsHelper.h"

#include "chat/Emoji.h"

QString ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(const QString &text)
{
    QString result = text;
    for (const auto &[code, textCode] : Emoji::table())
        result.replace(Emoji::emojiWithCode(code), textCode);
    return result;
}

QString ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(const QVariant &text)
{
    if (text.typeId() != QMetaType::QString)
        return {};
    QString result = text.toString();
    if (result.isEmpty())
        return {};
    // The codes have square brackets only at their ends, so none contains another and row order
    // does not matter.
    for (const auto &[code, textCode] : Emoji::table())
        result.replace(textCode, Emoji::emojiWithCode(code));
    return result;
}
