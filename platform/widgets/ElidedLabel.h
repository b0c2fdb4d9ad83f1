#pragma once

#include <QLabel>

// A one-line label that ends a text too long for it with "…" instead of cutting it at
// either edge. Word-wrapped or rich text is drawn as a plain label draws it.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool elides() const;
};
