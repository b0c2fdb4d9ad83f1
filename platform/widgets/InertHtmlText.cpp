/*
 * Turns HTML into plain text and shows or measures that text, never the markup. setHtmlText() and
 * measure() both go through plainText(), so the height is worked out from the same words that are
 * shown.
 */
#include "platform/widgets/InertHtmlText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QVariant>

#include "platform/widgets/PlainLabel.h"

#include <cmath>

namespace {
// A document that loads no resource of any kind.
class InertDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // An empty answer for images, style sheets and the like keeps QTextDocument from opening the
    // address itself.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};
} // namespace

InertHtmlText::InertHtmlText(QWidget *parent)
    : QTextEdit(parent)
{
    makePlain(this);
    setDocument(new InertDocument(this));
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);
    // The row's white shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
}

void InertHtmlText::setHtmlText(const QString &html)
{
    document()->setDefaultFont(font());
    document()->setPlainText(plainText(html));
}

int InertHtmlText::measure(const QString &html, const QFont &font, int width)
{
    // An empty document would still be one line high.
    if (html.isEmpty())
        return 0;
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(plainText(html));
    document.setDocumentMargin(0);
    document.setTextWidth(width);
    // Rounded up so the last line isn't cut: 40.2 gives 41.
    return int(std::ceil(document.documentLayout()->documentSize().height()));
}

QString InertHtmlText::plainText(const QString &html)
{
    if (html.isEmpty())
        return {};
    // Parsed only to take its words and paragraphs out; the document is never shown.
    InertDocument document;
    // Paragraphs come out as separate lines, and trimming drops blank ones at either end.
    document.setHtml(html);
    return document.toPlainText().trimmed();
}
