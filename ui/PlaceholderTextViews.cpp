/*
 * Two text editors that show a hint while empty, each in its own way. The first lays a label over
 * its viewport, made at the first paint and switched by opacity as the text changes. The second
 * writes the hint into its own document and recognises it by text and colour together, taking it
 * out when editing starts and putting it back when editing ends with no text.
 */
#include "ui/PlaceholderTextViews.h"

#include <QLabel>

#include "platform/widgets/PlainLabel.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
constexpr int kPlaceholderTag = 999;

// A phone shows no scroll bars: the text still scrolls by wheel, drag and keys.
void hideScrollBars(QTextEdit *view)
{
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
} // namespace

KIVPlaceHolderTextView::KIVPlaceHolderTextView(QWidget *parent)
    : QTextEdit(parent)
{
    makePlain(this);
    hideScrollBars(this);
    // Covers typing and pasting, which do not pass through setText.
    QObject::connect(this, &QTextEdit::textChanged, this, [this] { textChanged(); });
}

void KIVPlaceHolderTextView::setText(const QString &text)
{
    setPlainText(text);
    textChanged();
}

void KIVPlaceHolderTextView::textChanged()
{
    // Before the first paint there is no label; paintEvent makes it and sets its visibility.
    if (m_placeholder.isEmpty() || !m_label)
        return;
    ViewLook::setAlpha(m_label, toPlainText().isEmpty() ? 1 : 0);
}

void KIVPlaceHolderTextView::paintEvent(QPaintEvent *event)
{
    if (!m_placeholder.isEmpty()) {
        if (!m_label) {
            // Font and colour are those at creation; later changes do not reach the label.
            m_label = plainLabel(viewport());
            m_label->setProperty("tag", kPlaceholderTag);
            m_label->setWordWrap(true);
            m_label->setFont(font());
            m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_placeholderColor.name()));
            m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_label->move(2, 8);
            ViewLook::setAlpha(m_label, 0);
            m_label->show();
        }
        m_label->setText(m_placeholder);
        // Measured at each paint, so the hint wraps anew after a resize: a 200-point view gives it
        // 184.
        const int w = qMax(0, width() - 16);
        m_label->resize(w, m_label->heightForWidth(w));
        m_label->lower();
        if (toPlainText().isEmpty())
            ViewLook::setAlpha(m_label, 1);
    }
    QTextEdit::paintEvent(event);
}

IMTextView::IMTextView(QWidget *parent)
    : QTextEdit(parent)
{
    makePlain(this);
    hideScrollBars(this);
}

bool IMTextView::hintShown() const
{
    // The colour check lets a user's own text that equals the hint still count as text, provided
    // the two colours differ.
    return !m_placeholder.isEmpty() && toPlainText() == m_placeholder && m_shownColor == m_placeholderColor;
}

void IMTextView::showText(const QString &text, const QColor &colour)
{
    m_shownColor = colour;
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
    // Setting the same text again would reset the cursor and the undo history, so only the colour
    // changes then.
    if (toPlainText() != text)
        setPlainText(text);
}

void IMTextView::setPlaceholder(const QString &placeholder)
{
    // An old hint on show is no text of the user's: it goes, the new one takes its place.
    if (hintShown())
        showText(QString(), m_contentColor);
    m_placeholder = placeholder;
    // Writes the new hint if the view is empty, and also ends the editing state.
    finishEditing();
}

void IMTextView::setTextColor(const QColor &colour)
{
    m_contentColor = colour;
    showText(toPlainText(), colour);
}

void IMTextView::setText(const QString &text)
{
    // An empty text is ignored and what is on show stays.
    if (text.isEmpty())
        return;
    showText(text, m_contentColor);
}

QString IMTextView::text() const
{
    return hintShown() ? QString() : toPlainText();
}

void IMTextView::startEditing()
{
    m_editing = true;
    // The hint must go before the first key, or typed letters would mix with it.
    if (hintShown())
        showText(QString(), m_contentColor);
}

void IMTextView::finishEditing()
{
    m_editing = false;
    // A hint already on show meets neither condition and is left as it is.
    if (!toPlainText().isEmpty() && !hintShown())
        showText(toPlainText(), m_contentColor);
    else if (toPlainText().isEmpty())
        showText(m_placeholder, m_placeholderColor);
}

void IMTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    startEditing();
}

void IMTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    finishEditing();
}
