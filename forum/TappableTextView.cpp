/*
 * Lays out a text document at the widget's width, centres it and sends each tap either to the
 * highlight under it or to onTapElsewhere. Painting and hit testing take their offset from the
 * same topMargin, so a tap finds the character drawn at that place.
 */
#include "forum/TappableTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

#include "core/util/KIVAddAttributeTextUtilBsn.h"

TappableTextView::TappableTextView(QWidget *parent)
    : QWidget(parent)
    , m_document(new QTextDocument(this))
{
    m_document->setDocumentMargin(0);
}

QString TappableTextView::text() const
{
    return m_document->toPlainText();
}

double TappableTextView::topMargin() const
{
    // The width has to be set before the height is read, since wrapping decides the height. A view
    // 100 high with 40 of text gives 30; text taller than the view gives 0 and starts at the top.
    m_document->setTextWidth(width());
    return std::max(0.0, (height() - m_document->size().height()) / 2);
}

int TappableTextView::characterAt(const QPoint &point) const
{
    const QPointF inDocument(point.x(), point.y() - topMargin());
    return m_document->documentLayout()->hitTest(inDocument, Qt::ExactHit);
}

void TappableTextView::tapAt(const QPoint &point)
{
    if (const TextHighlightPtr highlight = KIVAddAttributeTextUtilBsn::highlightAt(m_document, characterAt(point));
        highlight && highlight->tapAction) {
        highlight->tapAction();
        return;
    }
    if (onTapElsewhere)
        onTapElsewhere();
}

void TappableTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double top = topMargin();
    painter.translate(0, top);
    m_document->drawContents(&painter, QRectF(0, 0, width(), height() - top));
}

void TappableTextView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes the release come to this widget, where the tap is decided.
    event->accept();
}

void TappableTextView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the view cancels the tap.
    if (rect().contains(event->position().toPoint()))
        tapAt(event->position().toPoint());
    event->accept();
}
