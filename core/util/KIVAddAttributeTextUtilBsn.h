#pragma once

#include <QColor>
#include <QMetaType>
#include <QTextCharFormat>

#include <functional>
#include <memory>

class QTextDocument;

// The tap highlight of a part of a rich text: its colours and what a tap on it does.
// A rich-text label reads it back from the text's character format.
struct TextHighlight
{
    QColor foreground;
    QColor background;
    std::function<void()> tapAction;
};
using TextHighlightPtr = std::shared_ptr<TextHighlight>;
Q_DECLARE_METATYPE(TextHighlightPtr)

class KIVAddAttributeTextUtilBsn
{
public:
    // Character-format property holding the TextHighlightPtr.
    static constexpr int kHighlightProperty = QTextFormat::UserProperty + 1;

    static KIVAddAttributeTextUtilBsn &sharedAddAttributeTextUtilBsn();

    // Puts the highlight on the characters [start, start + length) of the text and returns
    // the same document. A range reaching past the text is cut at its end.
    QTextDocument *addHilightClickedText(QTextDocument *text, const TextHighlightPtr &highlight, int start,
                                         int length) const;
    // The highlight at a character position, or none.
    static TextHighlightPtr highlightAt(const QTextDocument *text, int position);

    std::function<void()> clickedActionBlock;
};
