/*
 * Combines a line edit and a cancel button and turns their Qt signals and focus events into
 * optional callbacks. One layout routine places both children, and it runs on construction, on
 * resize and whenever the cancel button is switched on or off.
 */
#include "ui/IMSearchBar.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

IMSearchBar::IMSearchBar(QWidget *parent)
    : QWidget(parent)
{
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #fe582b; font-size: 15px; background: transparent; }"));
    m_cancel->hide();
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (onCancelButtonClicked)
            onCancelButtonClicked();
    });
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(true);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border-radius: 6px; padding: 0 6px; font-size: 14px; }"));
    m_field->installEventFilter(this);
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (onTextChanged)
            onTextChanged(t);
    });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (onSearchButtonClicked)
            onSearchButtonClicked();
    });
    resize(320, 44);
    // A resize before the widget is shown delivers its event later, so the children are placed
    // here directly.
    layoutField();
}

QString IMSearchBar::text() const
{
    return m_field->text();
}

void IMSearchBar::setText(const QString &text)
{
    // A text that differs from the current one also fires onTextChanged, just as typing does.
    m_field->setText(text);
}

void IMSearchBar::setPlaceholder(const QString &placeholder)
{
    m_field->setPlaceholderText(placeholder);
}

void IMSearchBar::setCancelButtonTitle(const QString &title)
{
    m_cancel->setText(title);
}

void IMSearchBar::setShowsCancelButton(bool shows)
{
    m_showsCancel = shows;
    m_cancel->setVisible(shows);
    layoutField();
}

void IMSearchBar::layoutField()
{
    // At width 320 the field is 304 wide; with cancel shown it shrinks to 252 and ends at 260, and
    // the button spans 264 to 316.
    const int cancelWidth = m_showsCancel ? 52 : 0;
    m_field->setGeometry(8, 8, width() - 16 - cancelWidth, height() - 16);
    m_cancel->setGeometry(width() - 8 - cancelWidth + 4, 0, cancelWidth, height());
}

void IMSearchBar::resizeEvent(QResizeEvent *)
{
    layoutField();
}

bool IMSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn && onBeginEditing)
        onBeginEditing();
    // Returning false lets the field handle the event itself; true would swallow its focus and key
    // handling.
    return false;
}
