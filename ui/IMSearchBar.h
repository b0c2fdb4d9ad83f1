/*
 * Declares a search bar widget that owns a text field and a cancel button and reports what the
 * user does through assignable callbacks, so its user needs no signal connections.
 */
#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

// A search bar without background whose field is inset 8 points and rounded.
class IMSearchBar : public QWidget
{
public:
    explicit IMSearchBar(QWidget *parent = nullptr);

    QLineEdit *textField() const { return m_field; }
    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);
    void setCancelButtonTitle(const QString &title);
    void setShowsCancelButton(bool shows);
    QPushButton *cancelButton() const { return m_cancel; }

    // Each callback holds one function, so a new assignment replaces the previous one; an empty
    // callback is skipped.
    std::function<void(const QString &)> onTextChanged;
    std::function<void()> onSearchButtonClicked;
    std::function<void()> onCancelButtonClicked;
    std::function<void()> onBeginEditing;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutField();

    QLineEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_showsCancel = false;
};
