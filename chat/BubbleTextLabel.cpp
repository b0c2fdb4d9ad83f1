/*
 * Paints bubble text and maps points to characters, both through the BubbleText layout at the
 * widget's current width. The setters store their value and request a repaint, and paintEvent()
 * rebuilds the layout from these fields.
 */
#include "chat/BubbleTextLabel.h"

#include <QPainter>
#include <QTextLayout>

#include "chat/BubbleText.h"

BubbleTextLabel::BubbleTextLabel(QWidget *parent)
    : QWidget(parent)
{
    // Mouse events pass through to the widget beneath, which has to do the hit-testing itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BubbleTextLabel::setText(const QString &text)
{
    m_text = text;
    update();
}

void BubbleTextLabel::setRuns(const QList<TextRun> &runs)
{
    m_runs = runs;
    update();
}

void BubbleTextLabel::highlightLinksWithIndex(int index)
{
    m_highlighted = index;
    update();
}

int BubbleTextLabel::characterIndexAtPoint(const QPointF &point) const
{
    if (!rect().contains(point.toPoint()))
        return -1;
    return BubbleText::characterIndexAt(m_text, width(), point);
}

void BubbleTextLabel::paintEvent(QPaintEvent *)
{
    QTextLayout layout(m_text);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun &run : m_runs) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setForeground(run.contains(m_highlighted) ? QColor(Qt::gray) : QColor(Qt::blue));
        range.format.setFontUnderline(true);
        formats << range;
    }
    // Run positions stay valid because the layout swaps line breaks one for one and shifts no
    // index.
    layout.setFormats(formats);
    BubbleText::layout(layout, width());
    QPainter painter(this);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(0, 0));
}
