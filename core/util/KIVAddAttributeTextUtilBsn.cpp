/*
 * Attaches a tap highlight to a range of a rich text and finds it again by position. The shared
 * pointer is stored as a custom property of the character format, so it stays with the characters,
 * and the document is the only link between writing and reading.
 */
#include "core/util/KIVAddAttributeTextUtilBsn.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

KIVAddAttributeTextUtilBsn &KIVAddAttributeTextUtilBsn::sharedAddAttributeTextUtilBsn()
{
    static KIVAddAttributeTextUtilBsn util;
    return util;
}

QTextDocument *KIVAddAttributeTextUtilBsn::addHilightClickedText(QTextDocument *text, const TextHighlightPtr &highlight,
                                                                 int start, int length) const
{
    if (!text)
        return nullptr;
    // The document always ends in one paragraph separator that is no character of the text.
    const int end = text->characterCount() - 1;
    const int from = qBound(0, start, end);
    // The end is counted from the unclamped start: in "hello", start -2 with length 4 covers 0 to
    // 2, and start 3 with length 10 covers 3 to 5.
    const int to = qBound(from, start + qMax(0, length), end);
    if (from == to)
        return text;
    QTextCursor cursor(text);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setProperty(kHighlightProperty, QVariant::fromValue(highlight));
    // Merging keeps the font and colours already there; a later highlight on the same characters
    // replaces the earlier one.
    cursor.mergeCharFormat(format);
    return text;
}

TextHighlightPtr KIVAddAttributeTextUtilBsn::highlightAt(const QTextDocument *text, int position)
{
    if (!text || position < 0 || position >= text->characterCount() - 1)
        return nullptr;
    const QTextBlock block = text->findBlock(position);
    // A fragment is a run of characters in one format, with document-wide positions. A separator
    // between paragraphs lies in no fragment and so yields none.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat().property(kHighlightProperty).value<TextHighlightPtr>();
    }
    return nullptr;
}
