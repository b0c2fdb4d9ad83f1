#pragma once

#include <QColor>
#include <QPointer>
#include <QTextEdit>

class QLabel;

// A text view with a grey hint label laid over it while it holds no text.
class KIVPlaceHolderTextView : public QTextEdit
{
public:
    explicit KIVPlaceHolderTextView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return toPlainText(); }
    void setPlaceholder(const QString &placeholder) { m_placeholder = placeholder; viewport()->update(); }
    QString placeholder() const { return m_placeholder; }
    void setPlaceholderColor(const QColor &colour) { m_placeholderColor = colour; viewport()->update(); }
    QColor placeholderColor() const { return m_placeholderColor; }
    // The hint label (tag 999); created when the view first draws with a hint.
    QLabel *placeHolderLabel() const { return m_label; }
    void textChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholder;
    QColor m_placeholderColor = QColor::fromRgbF(0.8, 0.8, 0.82);
    QPointer<QLabel> m_label;
};

// A text view that writes its hint into itself in a hint colour; text() reads empty then.
class IMTextView : public QTextEdit
{
public:
    explicit IMTextView(QWidget *parent = nullptr);

    void setPlaceholder(const QString &placeholder);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholderColor(const QColor &colour) { m_placeholderColor = colour; }
    void setTextColor(const QColor &colour);
    void setText(const QString &text);
    QString text() const;
    // The colour the text is drawn in now.
    QColor shownColor() const { return m_shownColor; }
    bool isEditing() const { return m_editing; }

    void startEditing();
    void finishEditing();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool hintShown() const;
    void showText(const QString &text, const QColor &colour);

    QColor m_contentColor = Qt::black;
    QColor m_placeholderColor = Qt::lightGray;
    QColor m_shownColor = Qt::black;
    QString m_placeholder;
    bool m_editing = false;
};
