#include "chat/XHMessageTextView.h"

#include <QKeyEvent>
#include <QPainter>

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
    return int(text.size()) / maxCharactersPerLine() + 1;
}

void XHMessageTextView::setPlaceHolder(const QString &placeHolder)
{
    QString text = placeHolder;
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
    QPlainTextEdit::focusInEvent(event);
    if (onDidBeginEditing)
        onDidBeginEditing();
}

void XHMessageTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!toPlainText().isEmpty() || m_placeHolder.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(m_placeHolderColour);
    painter.setFont(font());
    const QRect area = viewport()->rect().adjusted(10, 7, 0, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(m_placeHolder, Qt::ElideRight, area.width()));
}
