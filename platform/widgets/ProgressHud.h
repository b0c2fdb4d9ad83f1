#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ScopedTimer;

// A rounded hint over a view: spinner, progress ring, text only, an image or a success or
// error mark, with a label and a detail label. Never blocks the event loop.
class ProgressHud : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Determinate, Text, CustomView, SuccessMark, ErrorMark };
    enum class Style { Dark = 2, Light = 1 };

    explicit ProgressHud(QWidget *view);
    ~ProgressHud() override;

    // A new hint added to the view and shown.
    static ProgressHud *showHudAddedTo(QWidget *view, bool animated);
    // The hints among a view's direct children that are showing.
    static QList<ProgressHud *> hudsIn(QWidget *view);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setLabelText(const QString &text);
    QString labelText() const { return m_label; }
    void setDetailsLabelText(const QString &text);
    QString detailsLabelText() const { return m_details; }
    void setCustomImage(const QImage &image);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setMargin(double margin);
    void setYOffset(double offset);
    double yOffset() const { return m_yOffset; }
    void setDimBackground(bool dim);
    void setDimColor(const QColor &color);
    // Off lets touches through to the screen below.
    void setUserInteractionEnabled(bool enabled);
    bool userInteractionEnabled() const { return m_interactive; }
    void setRemoveFromSuperViewOnHide(bool remove);
    void setSquare(bool square);
    void setStyle(Style style);
    void setZoomAnimation(bool zoom);
    void setShadow(bool shadow);
    void setCompletion(std::function<void()> completion);

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, int delayMs);
    bool isShowing() const { return m_showing; }
    // The rounded box in this widget's coordinates.
    QRectF bezelRect() const;

    // One-call hints: an image and text hidden after 0.7 s; a spinner with a dimmed
    // background returned to the caller, who hides it.
    static ProgressHud *showIcon(const QString &text, const QString &iconName, QWidget *view);
    static ProgressHud *showError(const QString &text, QWidget *view);
    static ProgressHud *showSuccess(const QString &text, QWidget *view);
    static ProgressHud *showMessage(const QString &text, QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A hint that takes touches keeps them from the screen below.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void finishHide();
    void updateSpinner();

    Mode m_mode = Mode::Indeterminate;
    Style m_style = Style::Dark;
    QString m_label;
    QString m_details;
    QImage m_image;
    double m_progress = 0;
    double m_margin = 20;
    double m_yOffset = 0;
    bool m_dim = false;
    QColor m_dimColor = QColor(0, 0, 0, 102);
    bool m_interactive = true;
    bool m_removeOnHide = true;
    bool m_square = false;
    bool m_zoom = false;
    bool m_shadow = false;
    bool m_showing = false;
    int m_spinnerStep = 0;
    std::function<void()> m_completion;
    std::unique_ptr<ScopedTimer> m_spinner;
    std::unique_ptr<ScopedTimer> m_delay;
};
