#include "platform/widgets/PlainLabel.h"

#include "platform/widgets/ElidedLabel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

QLabel *plainLabel(QWidget *parent, const QString &text)
{
    // Never cut through a glyph: one line elides at its width, wrapped text shows the whole
    // lines its height holds, the last ending in "…".
    auto *label = new ElidedLabel(parent);
    label->setText(text);
    return label;
}

QPlainTextEdit *plainTextView(QWidget *parent, const QString &text)
{
    return new QPlainTextEdit(text, parent);
}

void makePlain(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
}

void makePlain(QTextEdit *view)
{
    // Pasted or dropped text arrives as plain text too.
    view->setAcceptRichText(false);
}
