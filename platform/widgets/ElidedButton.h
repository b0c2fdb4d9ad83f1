#pragma once

#include <QPushButton>

// A text button (a name to tap) that ends a title too long for it with "…" after whole glyphs,
// whatever its alignment, instead of cutting it at an edge. text() keeps the whole title.
class ElidedButton : public QPushButton
{
public:
    explicit ElidedButton(QWidget *parent = nullptr);

    // The title as drawn at the current size.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
