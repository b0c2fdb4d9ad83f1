/*
 * Adapts a plain-text editor to a chat field that its owner can size to the text. Key, focus and
 * paint events pass through overrides that add sending on return, focus callbacks and a
 * placeholder drawn while the text is empty. The height calculation lays the text out separately,
 * so it changes neither the document nor the widget.
 */
#include "chat/XHMessageTextView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

XHMessageTextView::XHMessageTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    QFont font = this->font();
    font.setPixelSize(16);
    setFont(font);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(6);
    setStyleSheet(QStringLiteral("XHMessageTextView { background: white; color: black; border: 0.65px solid "
                                 "rgb(204,204,204); border-radius: 6px; }"));
}

int XHMessageTextView::numberOfLinesForMessage(const QString &text)
{
    // An estimate by character count that ignores newlines and real wrapping. An exact multiple
    // already counts the next line: 32 characters give 1, 33 give 2, none give 1.
    return int(text.size()) / maxCharactersPerLine() + 1;
}

double XHMessageTextView::contentHeightForWidth(int viewportWidth) const
{
    const QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    // At least 1, so a viewport narrower than the two margins still gives a usable width; 200 with
    // margins of 6 gives 188.
    const qreal lineWidth = std::max<qreal>(1, viewportWidth - 2 * margin);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    const qreal emptyLine = QFontMetricsF(font()).height();
    qreal height = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        qreal blockHeight = 0;
        // Lines as the field's own layout makes them: leading included.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            blockHeight += line.height();
            // Negative leading draws lines closer together, which the line's height leaves out: a
            // leading of -1.5 takes 1 off.
            if (line.leading() < 0)
                blockHeight += std::ceil(line.leading());
        }
        layout.endLayout();
        // A paragraph that came out with no height still takes up one line of the font.
        height += blockHeight > 0 ? blockHeight : emptyLine;
    }
    // The field shows its last line whole only with a point to spare below the bottom margin.
    const QMargins frame = contentsMargins();
    return height + 2 * margin + 1 + frame.top() + frame.bottom();
}

void XHMessageTextView::setPlaceHolder(const QString &placeHolder)
{
    QString text = placeHolder;
    // Exactly 33 characters stay whole; from 34 on, the first 25 are kept, trimmed and followed by
    // "...".
    if (text.size() > maxCharactersPerLine())
        text = text.left(maxCharactersPerLine() - 8).trimmed() + QStringLiteral("...");
    if (text == m_placeHolder)
        return;
    m_placeHolder = text;
    viewport()->update();
}

void XHMessageTextView::setPlaceHolderTextColor(const QColor &colour)
{
    m_placeHolderColour = colour;
    viewport()->update();
}

void XHMessageTextView::keyPressEvent(QKeyEvent *event)
{
    // Shift with return falls through to the base editor. Without shift the event is accepted even
    // when the field is empty, so no line break gets in and onReturn is not called for nothing.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        if (onReturn && !toPlainText().isEmpty())
            onReturn();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void XHMessageTextView::focusInEvent(QFocusEvent *event)
{
    if (onWillBeginEditing)
        onWillBeginEditing();
    // The base class handles the focus between the two callbacks, so the first runs before the
    // editor reacts and the second after.
    QPlainTextEdit::focusInEvent(event);
    if (onDidBeginEditing)
        onDidBeginEditing();
}

void XHMessageTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    // The base class paints first, since its background would otherwise cover the placeholder.
    if (!toPlainText().isEmpty() || m_placeHolder.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(m_placeHolderColour);
    painter.setFont(font());
    // The inset moves the left and top edges only, so the width used for eliding is the viewport's
    // less 10.
    const QRect area = viewport()->rect().adjusted(10, 7, 0, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(m_placeHolder, Qt::ElideRight, area.width()));
}
