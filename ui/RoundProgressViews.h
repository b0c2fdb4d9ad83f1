#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;

// A progress value drawn as a ring or a pie with a centred percent label.
class LFRoundProgressView : public QWidget
{
public:
    explicit LFRoundProgressView(QWidget *parent = nullptr);

    void setProgress(float progress);
    float progress() const { return m_progress; }
    void setProgressTintColor(const QColor &c) { m_progressTint = c; update(); }
    void setProgressBackgroundColor(const QColor &c) { m_progressBackground = c; update(); }
    void setBackgroundTintColor(const QColor &c) { m_backgroundTint = c; update(); }
    void setPercentShow(bool show);
    void setPercentLabelTextColor(const QColor &c) { m_percentColor = c; update(); }
    void setPercentLabelFont(const QFont &f) { m_percentFont = f; update(); }
    void setAnnular(bool annular) { m_annular = annular; update(); }
    void setAnnularLineCapStyle(int cap) { m_cap = cap; update(); }
    void setAnnularLineWith(double width) { m_lineWidth = width; update(); }
    QLabel *percentLabel() const { return m_label; }
    // The label's text for a progress: "%.0f%%" of the rounded percentage.
    static QString percentText(float progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    float m_progress = 0;
    QColor m_progressTint = QColor(255, 255, 255);
    QColor m_progressBackground = QColor(255, 255, 255, 26);
    QColor m_backgroundTint = QColor(255, 255, 255, 26);
    bool m_percentShow = true;
    QColor m_percentColor = Qt::white;
    QFont m_percentFont;
    bool m_annular = true;
    int m_cap = 0;
    double m_lineWidth = 4;
    QLabel *m_label = nullptr;
};

// A photo page's download indicator: a dark disc with a ring; it fades out and removes
// itself once the progress reaches 1.
class PBPGView : public QWidget
{
public:
    explicit PBPGView(QWidget *parent = nullptr);
    void setProgress(float progress);
    float progress() const { return m_progress; }
    LFRoundProgressView *progressView() const { return m_progressView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    float m_progress = 0;
    bool m_finishing = false;
    LFRoundProgressView *m_progressView = nullptr;
};
