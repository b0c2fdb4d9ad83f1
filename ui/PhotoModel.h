#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class ImageView;

enum PhotoBroswerVCType { PhotoBroswerVCTypePush = 0, PhotoBroswerVCTypeModal = 1, PhotoBroswerVCTypeTransition = 2,
                          PhotoBroswerVCTypeZoom = 3 };

// One photo of the photo browser.
struct PhotoModel
{
    quint64 mid = 0;
    QString image_HD_U;
    QImage image;
    QString title;
    QString desc;
    QPointer<ImageView> sourceImageView;
    bool isFromSourceFrame = false;

    // The source view's bounds in its window's coordinates; empty when it has gone.
    QRectF sourceFrame() const;
    // The saved mark. It belongs to the picture (its address, or its pixels when it came
    // without one), so one list's photo N never marks another list's photo N.
    bool read() const;
    void save() const;
    QString savedKey() const;

    // An error text, or an empty one when the list may be shown.
    static QString check(const QList<std::shared_ptr<PhotoModel>> &models, PhotoBroswerVCType type);
};

using PhotoModelPtr = std::shared_ptr<PhotoModel>;

namespace PBExtend {
QRectF frameWithW(double w, double h, const QPointF &center);
}

// Thumbnails three to a row; reports the index of the tapped one.
class PhotoCotentView : public QWidget
{
public:
    explicit PhotoCotentView(QWidget *parent = nullptr);
    // Picture addresses (strings) or pictures (QImage). Replaces the earlier thumbnails;
    // an empty list changes nothing.
    void setImages(const QVariantList &images);
    QVariantList images() const { return m_images; }
    void setClickImageBlock(std::function<void(int)> block) { m_click = std::move(block); }
    QList<ImageView *> thumbnails() const { return m_thumbs; }
    void touchImage(int tag);
    // The distance between two rows; a third of the view's height unless set. A grid with
    // more rows than fit is then laid out over rowsHeight() (for a scrolling host).
    void setRowPitch(double pitch);
    double rowPitch() const;
    // Top of the first row to the bottom of the last.
    int rowsHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantList m_images;
    QList<ImageView *> m_thumbs;
    std::function<void(int)> m_click;
    double m_rowPitch = 0;
};
