// A chat text typed here or received: the first byte picks how the rest reads (UTF-8 or raw
// UTF-16, which may hold lone surrogates) and whether a few emoji are put into it.
#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/Emoji.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    QString text = (data[0] & 1) ? QString(reinterpret_cast<const QChar *>(rest), qsizetype((size - 1) / 2))
                                 : QString::fromUtf8(rest, qsizetype(size - 1));
    if (data[0] & 2) {
        const QStringList all = Emoji::allEmoji();
        for (qsizetype i = 0; i < text.size(); i += 7)
            text.insert(i, all.at(text.at(i).unicode() % all.size()));
    }
    const QString sent = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text);
    for (const QString &emoji : Emoji::allEmoji())
        require(!sent.contains(emoji));
    bool holdsCode = false;
    for (const auto &row : Emoji::table())
        holdsCode = holdsCode || text.contains(row.second);
    // What is sent reads back as typed, unless the typed text held a text code itself.
    const QString received = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(sent);
    if (!holdsCode)
        require(received == (text.isEmpty() ? QString() : text));
    (void)ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QVariant(text)).size();
    return 0;
}
