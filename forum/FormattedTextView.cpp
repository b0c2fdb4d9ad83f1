/*
 * Paints the formatted document it owns, wrapped to the widget's current width.
 */
#include "forum/FormattedTextView.h"

#include <QPainter>
#include <QTextDocument>

FormattedTextView::FormattedTextView(QWidget *parent)
    : QWidget(parent)
    , m_document(new QTextDocument(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString FormattedTextView::text() const
{
    return m_document->toPlainText();
}

void FormattedTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document->setTextWidth(width());
}

void FormattedTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The document can be changed from outside through document(), so the width is set again here
    // and not left to the last resize.
    m_document->setTextWidth(width());
    m_document->drawContents(&painter, rect());
}
