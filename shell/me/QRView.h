#pragma once

#include <QPushButton>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

class ImageView;
class ScopedTimer;

// One entry of the overlay's bottom bar; its type says which codes to recognise.
class QRItem : public QPushButton
{
public:
    QRItem(const QRectF &frame, const QString &title, QWidget *parent = nullptr);
    unsigned type = 0; // 0 QR codes only, 1 bar codes as well
};

// The bar at the bottom of the overlay with its one item.
class QRMenu : public QWidget
{
public:
    explicit QRMenu(const QRect &frame, QWidget *parent = nullptr);
    std::function<void(QRItem *item)> didSelectedBlock;
    QRItem *item() const { return m_item; }
    void qrScan(QRItem *item);

private:
    void setupQRItem();
    QRItem *m_item = nullptr;
};

class QRViewDelegate
{
public:
    virtual ~QRViewDelegate() = default;
    virtual void scanTypeConfig(QRItem *item) = 0;
};

namespace QRUtil {
// The screen's bounds in points.
QRect screenBounds();
} // namespace QRUtil

// Lies over the camera picture: darkens all but a clear window, frames it, moves a scan
// line down through it and carries the hint bar. The scan line runs only while the view is
// shown, so a left scanner leaves no timer behind.
class QRView : public QWidget
{
public:
    explicit QRView(const QRect &frame, QWidget *parent = nullptr);
    ~QRView() override;

    QRViewDelegate *delegate = nullptr;
    QSizeF transparentArea{200, 200};

    // The clear window in the view's coordinates.
    QRectF windowRect() const;
    ImageView *qrLine() const { return m_qrLine; }
    double qrLineY() const { return m_qrLineY; }
    QRMenu *qrMenu() const { return m_qrMenu; }

    // One step of the scan line (the timer's tick; not QWidget::show).
    void stepScanLine();
    void startScanLine();
    void stopScanLine();
    bool isScanLineRunning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void layoutSubviews();
    void initQRLine();
    void initQrMenu();

    ImageView *m_qrLine = nullptr;
    double m_qrLineY = 0;
    QRMenu *m_qrMenu = nullptr;
    std::unique_ptr<ScopedTimer> m_timer;
};
