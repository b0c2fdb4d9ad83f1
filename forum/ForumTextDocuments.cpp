/*
 * Fills text documents run by run with explicit character formats and measures them by laying them
 * out at a width. Each fill function first calls reset(), so a document can be refilled without
 * keeping its old text, then inserts through a cursor. replyHeight() and contentHeight() run the
 * same fill functions on a temporary document, so a measured height matches what a view shows at
 * the same width and font.
 */
#include "forum/ForumTextDocuments.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

#include "forum/ForumStyle.h"

namespace {
void reset(QTextDocument *document, const QFont &font, QTextOption::WrapMode wrap)
{
    // Qt's default document margin is 4, which would add 8 points to the measured height and
    // narrow the lines, so it is set to 0.
    document->clear();
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(wrap);
    document->setDefaultTextOption(option);
}

QTextCharFormat colourFormat(const QFont &font, const QColor &colour)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}
} // namespace

void ForumTextDocuments::fillReply(QTextDocument *document, const ForumText::ReplyText &text)
{
    const QFont font = ForumStyle::arialFont(15);
    reset(document, font, QTextOption::WrapAnywhere);
    QTextCursor cursor(document);
    const QString &all = text.text;
    // The link range is clamped into the text: with 5 characters, start 3 and length 10, the end
    // becomes 5 and the last run is empty. A start of -1 with length 0 gives 0 and 0, so the whole
    // text goes into the last, black run.
    const int start = std::clamp(text.linkStart, 0, int(all.size()));
    const int end = std::clamp(text.linkStart + text.linkLength, start, int(all.size()));
    cursor.insertText(all.left(start), colourFormat(font, Qt::black));
    cursor.insertText(all.mid(start, end - start), colourFormat(font, ForumStyle::kLink));
    cursor.insertText(all.mid(end), colourFormat(font, Qt::black));
}

void ForumTextDocuments::fillContent(QTextDocument *document, const QString &cont, const QFont &font, const QColor &colour)
{
    reset(document, font, QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextCursor cursor(document);
    // Set before the text goes in, so the blocks that line breaks create inherit the spacing.
    QTextBlockFormat block;
    block.setLineHeight(10, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    cursor.insertText(cont, colourFormat(font, colour));
}

int ForumTextDocuments::fillSubject(QTextDocument *document, const QString &owner, const QString &title)
{
    const QFont font = ForumStyle::systemFont(15);
    reset(document, font, QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextCursor cursor(document);
    cursor.insertText(owner, colourFormat(font, ForumStyle::kReplierName));
    cursor.insertText(QStringLiteral(": ") + title, colourFormat(font, ForumStyle::kMainText));
    return int(owner.size());
}

int ForumTextDocuments::height(QTextDocument *document, int width)
{
    document->setTextWidth(width);
    // Rounding down would cut the last line: 40.2 becomes 41.
    return int(std::ceil(document->documentLayout()->documentSize().height()));
}

int ForumTextDocuments::replyHeight(const ForumText::ReplyText &text, int width)
{
    QTextDocument document;
    fillReply(&document, text);
    return height(&document, width);
}

int ForumTextDocuments::contentHeight(const QString &cont, const QFont &font, int width)
{
    QTextDocument document;
    fillContent(&document, cont, font);
    return height(&document, width);
}
