#include "platform/widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include "platform/widgets/PlainLabel.h"

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    makePlain(this);
}

bool ElidedLabel::elides() const
{
    if (wordWrap() || textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText)
        return false;
    return textFormat() == Qt::PlainText || !Qt::mightBeRichText(text());
}

QString ElidedLabel::shownText() const
{
    if (!elides())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!elides() || fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}
