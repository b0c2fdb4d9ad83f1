#include "platform/widgets/PlainLabel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

QLabel *plainLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(parent);
    makePlain(label);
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
