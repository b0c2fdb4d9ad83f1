#include "platform/widgets/ElidedLabel.h"

#include "platform/widgets/PlainLabel.h"

#include <QAbstractScrollArea>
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

QRect ElidedLabel::shownRect() const
{
    // A label set wider or taller than the row or panel holding it is cut by it: the text
    // keeps to the part that shows. The list or page it scrolls in is no such cut.
    QRect shown = textRect();
    QPoint offset;
    for (const QWidget *child = this; child->parentWidget() && !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        offset += child->pos();
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()); area && area->viewport() == parent)
            break;
        shown &= parent->rect().translated(-offset);
    }
    return shown.isEmpty() ? textRect() : shown;
}

int ElidedLabel::wrappedHeight(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics metrics(font);
    return blockHeight(metrics, std::max<qsizetype>(1, wrapLines(text, font, width, lines).size()));
}

QStringList ElidedLabel::shownLines() const
{
    const QRect rect = shownRect();
    const QFontMetrics metrics = fontMetrics();
    const int fit = linesIn(metrics, rect.height());
    if (wraps())
        return wrapLines(text(), font(), rect.width(), m_lines > 0 ? std::min(m_lines, fit) : fit);
    // Unwrapped text keeps its own line breaks; each line ends at the width.
    QStringList lines = text().split(QLatin1Char('\n'));
    const bool cut = lines.size() > fit;
    if (cut)
        lines = lines.mid(0, fit);
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width());
    if (cut && !lines.last().endsWith(kEllipsis))
        lines.last() = withEllipsis(lines.last(), metrics, rect.width());
    return lines;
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

QSize ElidedLabel::minimumSizeHint() const
{
    // A layout may narrow a one-line label down to its "…": it elides instead of pushing its
    // neighbours or the screen's edge.
    const QSize hint = QLabel::minimumSizeHint();
    if (wraps() || text().isEmpty())
        return hint;
    const int frame = width() - textRect().width();
    return {std::min(hint.width(), fontMetrics().horizontalAdvance(kEllipsis) + std::max(0, frame)), hint.height()};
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
    // Pictures, and one line that fits, draw as any label does.
    if (text().isEmpty()
        || (!wraps() && !text().contains(QLatin1Char('\n'))
            && fontMetrics().horizontalAdvance(text()) <= shownRect().width() && shownRect() == textRect())) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect rect = shownRect();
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
