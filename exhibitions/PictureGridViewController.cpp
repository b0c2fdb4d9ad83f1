/*
 * Shows picture addresses as thumbnails in a scroll area and opens the photo browser at the one
 * tapped. A subclass calls buildGrid first, which makes the hidden widgets and connects the taps,
 * and then showPictures, which fills, sizes and reveals them. The address list is kept because the
 * browser's models are built from it, each paired with the thumbnail at the same index.
 */
#include "exhibitions/PictureGridViewController.h"

#include <algorithm>

#include <QPointer>
#include <QScrollArea>

#include "platform/widgets/PhoneScreen.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/PhotoModel.h"

namespace {
// The grid's top edge on the page and the height its three rows share.
constexpr int kGridTop = 84;
constexpr int kGridHeightLess = 100;
constexpr int kBarHeight = 64;
} // namespace

PictureGridViewController::PictureGridViewController(QWidget *parent)
    : ViewController(parent)
{
}

bool PictureGridViewController::isGridShown() const
{
    // Tests the grid's own hidden flag rather than isVisible(), which would also be false while a
    // parent is not shown.
    return m_scrollView && !m_scrollView->isHidden();
}

void PictureGridViewController::buildGrid(const QString &title)
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(title);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_guidePicsArray.clear();

    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(0, kGridTop, W, H - kBarHeight - kGridTop);
    // The content keeps the size given to it, so it can grow taller than the scroll area and
    // scroll.
    m_scrollView->setWidgetResizable(false);
    // Made without a parent because setWidget below takes ownership of it.
    m_contentView = new PhotoCotentView;
    m_contentView->resize(W, H - kGridHeightLess);
    // Rows keep the spacing three rows have within the grid's height.
    m_contentView->setRowPitch((H - kGridHeightLess) / 3.0);
    m_scrollView->setWidget(m_contentView);
    m_scrollView->hide();

    // The block is handed to another object, so it holds a guarded pointer that turns null once
    // this page is destroyed.
    QPointer<PictureGridViewController> self(this);
    m_contentView->setClickImageBlock([self](int index) {
        if (self && index >= 0)
            self->networkImageShow(unsigned(index));
    });
}

void PictureGridViewController::showPictures(const QStringList &addresses)
{
    m_guidePicsArray = addresses;
    QVariantList images;
    for (const QString &address : addresses)
        images << address;
    m_contentView->setImages(images);
    const int H = PhoneScreen::height();
    // At least the initial height: with H = 667 that is 567, and rows needing 700 make the content
    // 700 high.
    m_contentView->resize(m_contentView->width(), std::max(H - kGridHeightLess, m_contentView->rowsHeight()));
    m_scrollView->show();
}

PhotoBroswerVC *PictureGridViewController::networkImageShow(unsigned index)
{
    QPointer<PictureGridViewController> self(this);
    return PhotoBroswerVC::show(this, PhotoBroswerVCTypeZoom, index, [self]() {
        QList<PhotoModelPtr> models;
        // The list is built when the browser asks for it; if the page is gone by then, it is
        // empty.
        if (!self)
            return models;
        const QList<ImageView *> thumbnails = self->m_contentView->thumbnails();
        for (int i = 0; i < self->m_guidePicsArray.size(); ++i) {
            auto model = std::make_shared<PhotoModel>();
            model->mid = quint64(i) + 1;
            model->title = QStringLiteral("标题%1").arg(i + 1);
            model->desc = QStringLiteral("图片描述%1").arg(i + 1);
            model->image_HD_U = self->m_guidePicsArray.at(i);
            // A picture without a thumbnail still gets a model, just with no source view set.
            if (i < thumbnails.size())
                model->sourceImageView = thumbnails.at(i);
            models << model;
        }
        return models;
    });
}
