/*
 * Measures HTML text and builds a view for it, both starting from the same 14 pixel Arial font, so
 * that a measured height can size the view's frame.
 */
#include "services/HtmlText.h"

#include <QTextDocument>
#include <QTextEdit>

#include "platform/widgets/InertHtmlText.h"

namespace {
QFont bodyFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    return font;
}
} // namespace

int HtmlText::height(const QString &html, int width)
{
    return InertHtmlText::measure(html, bodyFont(), width);
}

QTextEdit *HtmlText::addView(QWidget *parent, const QRect &frame, const QString &html)
{
    auto *view = new InertHtmlText(parent);
    // QTextDocument has a margin by default, which would inset the text from the frame.
    view->document()->setDocumentMargin(0);
    view->setGeometry(frame);
    view->setFont(bodyFont());
    view->setHtmlText(html);
    return view;
}
