#pragma once

#include <QWidget>

class QTextDocument;

// Draws a formatted text document, read-only; taps pass through to the row below.
class FormattedTextView : public QWidget
{
public:
    explicit FormattedTextView(QWidget *parent = nullptr);

    QTextDocument *document() const { return m_document; }
    // The document's plain text (what is shown).
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTextDocument *m_document = nullptr;
};
