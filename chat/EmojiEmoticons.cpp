/*
 * Generates one method body per EXH_EMOTICONS row, each building its character through
 * Emoji::emojiWithCode().
 */
#include "chat/EmojiEmoticons.h"

#include "chat/Emoji.h"

QStringList EmojiEmoticons::allEmoticons()
{
    return Emoji::allEmoji();
}

#define EXH_EMOTICON_DEFINE(name, code) \
    QString EmojiEmoticons::name() { return Emoji::emojiWithCode(code); }
EXH_EMOTICONS(EXH_EMOTICON_DEFINE)
#undef EXH_EMOTICON_DEFINE
