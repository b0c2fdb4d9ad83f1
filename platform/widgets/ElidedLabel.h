#pragma once

#include <QLabel>
#include <QStringList>

// A plain-text label that ends a text too long for it with "…" instead of cutting it at an
// edge or through a row of glyphs. One line unless told otherwise; setLineCount(n) wraps
// Chinese and Latin text into at most n whole lines (0: as many as its height holds), the
// last of them ending in "…" when text is left over.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The most lines shown: 1 keeps one line, 0 lets the label's height decide.
    void setLineCount(int lines);
    int lineCount() const;

    // The lines as drawn at the current size, within what its parents leave of it.
    QStringList shownLines() const;
    // The same, one line after another.
    QString shownText() const;

    // The height of `text` wrapped at `width` in `font`, at most `lines` lines (0: all).
    static int wrappedHeight(const QString &text, const QFont &font, int width, int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool wraps() const;
    QRect textRect() const;
    QRect shownRect() const;

    int m_lines = 0;
};
