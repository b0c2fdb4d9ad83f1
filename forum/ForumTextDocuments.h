#pragma once

#include <QColor>
#include <QString>

#include "forum/ForumText.h"

class QTextDocument;

// The formatted texts of the post detail, built as character formats (never as markup) so
// back-end text stays plain, and measured from the very document that is shown.
namespace ForumTextDocuments {
// A reply's text in "Arial" 15, black, its link part in the link colour, wrapping anywhere.
void fillReply(QTextDocument *document, const ForumText::ReplyText &text);
// A post's content in the given font and colour, with 10 points between lines.
void fillContent(QTextDocument *document, const QString &cont, const QFont &font, const QColor &colour = Qt::darkGray);
// A reply row's subject line: the post owner's name in the replier colour, then ": <title>"
// in the main text colour, system font 15. Returns the length of the name.
int fillSubject(QTextDocument *document, const QString &owner, const QString &title);
// The height of a document laid out at a width, whole points rounded up.
int height(QTextDocument *document, int width);
// Heights without keeping a document.
int replyHeight(const ForumText::ReplyText &text, int width);
int contentHeight(const QString &cont, const QFont &font, int width);
} // namespace ForumTextDocuments
