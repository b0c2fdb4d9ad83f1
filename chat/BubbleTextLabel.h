#pragma once

#include <QList>
#include <QWidget>

#include "chat/LinkDetector.h"

// The text of a text bubble, drawn as plain text with its tappable runs blue and underlined
// (grey for the run holding the highlighted index).
class BubbleTextLabel : public QWidget
{
public:
    explicit BubbleTextLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setRuns(const QList<TextRun> &runs);
    QList<TextRun> runs() const { return m_runs; }
    void highlightLinksWithIndex(int index);
    // The character under a point of this view, or -1.
    int characterIndexAtPoint(const QPointF &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QList<TextRun> m_runs;
    int m_highlighted = -1;
};
