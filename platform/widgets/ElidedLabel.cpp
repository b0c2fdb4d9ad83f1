#include "platform/widgets/ElidedLabel.h"

#include "platform/widgets/PlainLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {
const QChar kEllipsis(0x2026);

QString trimmedEnd(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Drops whole characters from the end until the text and "…" fit the width.
QString withEllipsis(QString text, const QFontMetrics &metrics, int width)
{
    text = trimmedEnd(text);
    while (!text.isEmpty() && metrics.horizontalAdvance(text + kEllipsis) > width)
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    return text + kEllipsis;
}

// Breaks between words, between Chinese characters, and inside a word too long for a line.
// Returns at most `lines` lines (0: all), the last one ending in "…" when text is left over.
QStringList wrapLines(const QString &text, const QFont &font, int width, int lines)
{
    if (text.isEmpty() || width <= 0)
        return {};
    QString flowed = text;
    flowed.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowed, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
        if (lines > 0 && starts.size() > lines)
            break;
    }
    layout.endLayout();

    const bool cut = lines > 0 && starts.size() > lines;
    const qsizetype shown = cut ? lines : starts.size();
    QStringList result;
    for (qsizetype i = 0; i < shown; ++i) {
        const int end = i + 1 < starts.size() ? starts.at(i + 1) : int(flowed.size());
        result << trimmedEnd(flowed.mid(starts.at(i), end - starts.at(i)));
    }
    if (cut) {
        const QFontMetrics metrics(font);
        QString rest = flowed.mid(starts.at(shown - 1));
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
        // What is left fits once its line break is gone: this line still ends the text shown.
        result.last() = elided.endsWith(kEllipsis) ? elided : withEllipsis(result.last(), metrics, width);
    }
    return result;
}

int blockHeight(const QFontMetrics &metrics, qsizetype lines)
{
    return lines <= 0 ? 0 : int(lines - 1) * metrics.lineSpacing() + metrics.height();
}

// How many whole lines a height holds; one at least, so that something shows.
int linesIn(const QFontMetrics &metrics, int height)
{
    return std::max(1, (height - metrics.height()) / std::max(1, metrics.lineSpacing()) + 1);
}
} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    makePlain(this);
}

void ElidedLabel::setLineCount(int lines)
{
    m_lines = std::max(0, lines);
    setWordWrap(m_lines != 1);
    updateGeometry();
    update();
}

int ElidedLabel::lineCount() const
{
    return wordWrap() ? m_lines : 1;
}

bool ElidedLabel::wraps() const
{
    return wordWrap();
}

QRect ElidedLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

int ElidedLabel::wrappedHeight(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics metrics(font);
    return blockHeight(metrics, std::max<qsizetype>(1, wrapLines(text, font, width, lines).size()));
}

QStringList ElidedLabel::shownLines() const
{
    const QRect rect = textRect();
    if (!wraps())
        return {fontMetrics().elidedText(text(), Qt::ElideRight, rect.width())};
    const int fit = linesIn(fontMetrics(), rect.height());
    return wrapLines(text(), font(), rect.width(), m_lines > 0 ? std::min(m_lines, fit) : fit);
}

QString ElidedLabel::shownText() const
{
    return shownLines().join(QLatin1Char('\n'));
}

int ElidedLabel::heightForWidth(int width) const
{
    if (!wraps())
        return QLabel::heightForWidth(width);
    const int extra = height() - textRect().height();
    const int textWidth = width - (this->width() - textRect().width());
    return wrappedHeight(text(), font(), textWidth, m_lines) + extra;
}

QSize ElidedLabel::sizeHint() const
{
    if (!wraps())
        return QLabel::sizeHint();
    const int w = testAttribute(Qt::WA_Resized) ? width() : QLabel::sizeHint().width();
    return {w, heightForWidth(w)};
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!wraps() && fontMetrics().horizontalAdvance(text()) <= textRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect rect = textRect();
    const QStringList lines = shownLines();
    const QFontMetrics metrics = fontMetrics();
    const int block = blockHeight(metrics, lines.size());
    int y = rect.top();
    if (block < rect.height()) {
        if (alignment() & Qt::AlignBottom)
            y = rect.bottom() + 1 - block;
        else if (!(alignment() & Qt::AlignTop))
            y = rect.top() + (rect.height() - block) / 2;
    }
    const int horizontal = int(alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter));
    QPainter painter(this);
    drawFrame(&painter);
    for (const QString &line : lines) {
        const QRect lineRect(rect.left(), y, rect.width(), metrics.height());
        style()->drawItemText(&painter, lineRect, horizontal | Qt::AlignVCenter, palette(), isEnabled(), line,
                              foregroundRole());
        y += metrics.lineSpacing();
    }
}
