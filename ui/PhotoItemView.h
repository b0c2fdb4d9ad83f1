#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/widgets/ImageView.h"
#include "ui/PhotoModel.h"
#include "ui/RoundProgressViews.h"

class QLabel;
class QScrollArea;
class ScopedTimer;

// The picture of a photo page: fits any image into the screen.
class PhotoImageView : public ImageView
{
public:
    explicit PhotoImageView(QWidget *parent = nullptr);
    // A null image is ignored; any other is shown and fitted (calF).
    void setImage(const QImage &image);
    QRectF calF() const { return m_calF; }
    void calFrame();
    QRectF screenBounds();
    QPointF screenCenter();
    void setScreenBounds(const QRectF &bounds) { m_screenBounds = bounds; }
    void setScreenCenter(const QPointF &centre) { m_screenCenter = centre; }
    std::function<void(const QImage &)> imageSetBlock;

private:
    QRectF m_calF;
    QRectF m_screenBounds;
    QPointF m_screenCenter;
};

// The browser's save button, drawn from its three images.
class PBSaveBtn : public QWidget
{
public:
    explicit PBSaveBtn(QWidget *parent = nullptr);
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_down = false;
};

// One page of the photo browser: the picture with download progress, double-tap zoom,
// a caption bar, the grow and shrink of the zoom opening, and saving.
class PhotoItemView : public QWidget
{
public:
    explicit PhotoItemView(QWidget *parent = nullptr);
    ~PhotoItemView() override;

    void setPhotoModel(PhotoModelPtr model);
    PhotoModelPtr photoModel() const { return m_model; }
    void setPageIndex(unsigned page) { m_pageIndex = page; }
    unsigned pageIndex() const { return m_pageIndex; }
    void setType(PhotoBroswerVCType type) { m_type = type; }
    void setItemViewSingleTapBlock(std::function<void()> block) { m_singleTap = std::move(block); }
    bool hasImage() const { return m_hasImage; }
    double zoomScale() const { return m_zoom; }
    void setZoomScale(double scale, bool animated = true);
    static constexpr double kMaxZoom = 2.5;

    void reset();
    void save(std::function<void()> success, std::function<void()> failure);
    void zoomDismiss(std::function<void()> completion);
    void handleBotoomView();

    PhotoImageView *photoImageView() const { return m_imageView; }
    PBPGView *progressView() const { return m_progress; }
    QWidget *bottomView() const { return m_bottom; }
    int bottomTag() const { return m_bottomTag; }
    // A tap at a point of the page, as the user's finger makes it; taps within the
    // double-tap interval make a double tap.
    void tapAt(const QPoint &point);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void dataPrepare();
    void layoutZoom();
    void doubleTapAt(const QPoint &point);
    void placeBottom(bool animated);

    PhotoModelPtr m_model;
    unsigned m_pageIndex = 0;
    PhotoBroswerVCType m_type = PhotoBroswerVCTypeZoom;
    std::function<void()> m_singleTap;
    bool m_hasImage = false;
    double m_zoom = 1;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_bg = nullptr;
    PhotoImageView *m_imageView = nullptr;
    QPointer<PBPGView> m_progress;
    QWidget *m_bottom = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descLabel = nullptr;
    int m_bottomTag = 0;
    std::unique_ptr<ScopedTimer> m_tapTimer;
    QPoint m_firstTap;
};
