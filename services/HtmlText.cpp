#include "services/HtmlText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace {
QFont bodyFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    return font;
}

// Remote pictures and style sheets stay out: the document answers every resource itself.
class OfflineDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};
} // namespace

int HtmlText::height(const QString &html, int width)
{
    if (html.isEmpty())
        return 0;
    OfflineDocument document;
    document.setDefaultFont(bodyFont());
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(width);
    return int(std::ceil(document.documentLayout()->documentSize().height()));
}

QTextEdit *HtmlText::addView(QWidget *parent, const QRect &frame, const QString &html)
{
    auto *view = new QTextEdit(parent);
    view->setDocument(new OfflineDocument(view));
    view->document()->setDocumentMargin(0);
    view->setGeometry(frame);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    view->setFont(bodyFont());
    view->document()->setDefaultFont(bodyFont());
    view->setHtml(html);
    return view;
}
