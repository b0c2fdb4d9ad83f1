/*
 * Keeps the state of an animated wheel: a style fixed at construction, a running flag and the
 * current step. The timer is only forward-declared here, so the destructor is defined where its
 * type is complete.
 */
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class ScopedTimer;

// A spinning wheel of twelve spokes, 20 points (grey or white) or 37 points (large).
class ActivityIndicator : public QWidget
{
public:
    enum class Style { Gray, White, WhiteLarge };
    explicit ActivityIndicator(Style style = Style::Gray, QWidget *parent = nullptr);
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setHidesWhenStopped(bool hides);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    // From 0 to 11.
    int m_step = 0;
    std::unique_ptr<ScopedTimer> m_timer;
};
