#pragma once

#include <QColor>
#include <QPlainTextEdit>

#include <functional>

// The chat's growing text field: a plain-text editor with a drawn placeholder. The return
// key never goes into the text: it calls onReturn (the toolbar's send).
class XHMessageTextView : public QPlainTextEdit
{
public:
    explicit XHMessageTextView(QWidget *parent = nullptr);

    static int maxCharactersPerLine() { return 33; }
    static int numberOfLinesForMessage(const QString &text);
    // The height the whole text needs in a viewport of that width: its wrapped lines, the
    // document's margins and the field's frame.
    double contentHeightForWidth(int viewportWidth) const;

    void setPlaceHolder(const QString &placeHolder);
    QString placeHolder() const { return m_placeHolder; }
    void setPlaceHolderTextColor(const QColor &colour);

    std::function<void()> onReturn;
    // Before editing begins; false keeps the field from taking focus.
    std::function<void()> onWillBeginEditing;
    std::function<void()> onDidBeginEditing;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeHolder;
    QColor m_placeHolderColour = QColor(Qt::lightGray);
};
