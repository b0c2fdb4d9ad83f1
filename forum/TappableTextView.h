#pragma once

#include <QWidget>

#include <functional>

class QTextDocument;

// A formatted text, centred vertically, whose highlighted ranges (see
// KIVAddAttributeTextUtilBsn) run their own tap action; a tap anywhere else runs
// onTapElsewhere.
class TappableTextView : public QWidget
{
public:
    explicit TappableTextView(QWidget *parent = nullptr);

    QTextDocument *document() const { return m_document; }
    QString text() const;
    std::function<void()> onTapElsewhere;

    // What a tap at a point of the view does.
    void tapAt(const QPoint &point);
    // The character under a point, or -1.
    int characterAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double topMargin() const;

    QTextDocument *m_document = nullptr;
};
