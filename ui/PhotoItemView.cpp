/*
 * Shows one page of a paged photo viewer: a picture fitted to the screen, download progress, a
 * caption bar, double-tap zoom and an animated opening and closing. Setting a model shows its
 * picture at once, or a placeholder while the address loads. Each new image makes the picture view
 * compute its fitted rectangle, which the zoom layout then scales and centres. m_hasImage tells a
 * real picture from the placeholder and gates zooming and saving. Opening and closing move the
 * picture under the animation key "frame", and the zoom layout leaves its geometry alone
 * meanwhile.
 */
#include "ui/PhotoItemView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/RoundProgressViews.h"
#include "ui/UiCategories.h"

namespace {
// A single tap is reported only after this wait, so a longer value also delays every single tap.
constexpr int kDoubleTapMs = 300;
constexpr int kBottomHeight = 60;

// The empty-picture icon scaled by a factor and centred on a transparent canvas.
QImage placeholderFor(const QSizeF &size, double factor)
{
    const QImage icon = Resources::image(QStringLiteral("placeholder_image"));
    if (icon.isNull() || size.isEmpty())
        return {};
    // The canvas is allocated in device pixels but painted in points: 375x667 at scale 2 gives
    // 750x1334 pixels.
    const double scale = PhoneScreen::scale();
    QImage canvas((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    // The icon is a square on the shorter scaled side. For 375x667 and factor 0.3 the side is
    // 112.5, placed 131.25 from the left.
    const QSizeF s = size * factor;
    const double side = qMin(s.width(), s.height());
    p.drawImage(QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side), icon);
    return canvas;
}

// The point c stays where it is: a span from 0 to 100 scaled by 2 about 50 runs from -50 to 150.
QRectF scaledAbout(const QRectF &r, const QPointF &c, double s)
{
    return QRectF(c.x() + (r.x() - c.x()) * s, c.y() + (r.y() - c.y()) * s, r.width() * s, r.height() * s);
}

// t is not clamped, so a value above 1 carries the rectangle past b.
QRectF lerp(const QRectF &a, const QRectF &b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
}
} // namespace

PhotoImageView::PhotoImageView(QWidget *parent)
    : ImageView(parent)
{
    setContentMode(ContentMode::ScaleAspectFit);
}

QRectF PhotoImageView::screenBounds()
{
    // The screen size is read once and kept; a null rectangle stands for "not set yet".
    if (m_screenBounds.isNull())
        m_screenBounds = QRectF(0, 0, PhoneScreen::width(), PhoneScreen::height());
    return m_screenBounds;
}

QPointF PhotoImageView::screenCenter()
{
    // A centre of (0, 0) counts as unset and is replaced by the middle of the screen bounds.
    if (m_screenCenter.isNull())
        m_screenCenter = QPointF(screenBounds().width() / 2, screenBounds().height() / 2);
    return m_screenCenter;
}

void PhotoImageView::setImage(const QImage &image)
{
    if (image.isNull())
        return;
    // The base class must hold the image first, because calFrame measures image().
    ImageView::setImage(image);
    calFrame();
    // zoomDismiss switches to the source view's mode, so the fitting mode is restored with each
    // picture.
    setContentMode(ContentMode::ScaleAspectFit);
    if (imageSetBlock)
        imageSetBlock(image);
}

void PhotoImageView::calFrame()
{
    const QSizeF img = Resources::pointSize(image());
    const double w = img.width(), h = img.height();
    const double W = screenBounds().width(), H = screenBounds().height();
    QSizeF size(w, h);
    // A wide or square picture is checked against the width alone, which is enough on an upright
    // screen, where its height cannot exceed the width. 750x500 on a 375-point width becomes
    // 375x250; smaller pictures keep their size.
    if (w >= h) {
        if (w > W)
            size = QSizeF(W, h * W / w);
    } else {
        // A tall picture fills the height unless that makes it too wide. On 375x667, 600x1334
        // takes 0.5 and becomes 300x667, while 1000x1200 would be about 556 wide, so it takes
        // 0.375 and becomes 375x450. h is above w here, so it is never zero.
        const double s = w * H / h > W ? W / w : H / h;
        if (h > H || w > W)
            size = QSizeF(w * s, h * s);
    }
    m_calF = PBExtend::frameWithW(size.width(), size.height(), screenCenter());
}

PBSaveBtn::PBSaveBtn(QWidget *parent)
    : QWidget(parent)
{
    resize(44, 44);
}

void PBSaveBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The disabled icon wins over the pressed one.
    const QImage img = Resources::image(isEnabled() ? (m_down ? QStringLiteral("PB.bundle/preview_save_icon_highlighted")
                                                             : QStringLiteral("PB.bundle/preview_save_icon"))
                                                    : QStringLiteral("PB.bundle/preview_save_icon_disable"));
    const QSizeF s = Resources::pointSize(img);
    p.drawImage(QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), img);
}

void PBSaveBtn::mousePressEvent(QMouseEvent *)
{
    m_down = true;
    update();
}

void PBSaveBtn::mouseReleaseEvent(QMouseEvent *event)
{
    m_down = false;
    update();
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // sliding off the button cancels the click.
    if (rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

PhotoItemView::PhotoItemView(QWidget *parent)
    : QWidget(parent)
    , m_tapTimer(std::make_unique<ScopedTimer>())
{
    // Children stack in the order they are made: background, picture, progress, caption bar.
    m_bg = new QWidget(this);
    m_bg->setAutoFillBackground(true);
    QPalette pal = m_bg->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_bg->setPalette(pal);
    m_bg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    // With the scroll area deaf to the mouse, taps on the picture reach this page's own
    // mouseReleaseEvent.
    m_scroll->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    m_imageView = new PhotoImageView(m_content);
    m_progress = new PBPGView(this);
    m_progress->resize(50, 50);
    m_progress->hide();
    m_bottom = new QWidget(this);
    m_bottom->setAutoFillBackground(true);
    QPalette bp = m_bottom->palette();
    bp.setColor(QPalette::Window, QColor(0, 0, 0, 140));
    m_bottom->setPalette(bp);
    m_titleLabel = plainLabel(m_bottom);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    m_descLabel = plainLabel(m_bottom);
    m_descLabel->setStyleSheet(QStringLiteral("color: #ddd; font-size: 12px;"));
    m_descLabel->setWordWrap(true);
    // Comes last because resizeEvent lays out the children made above.
    resize(PhoneScreen::size());
}

// Defined here because the header only forward-declares ScopedTimer, and unique_ptr needs the
// whole type to delete it.
PhotoItemView::~PhotoItemView() = default;

void PhotoItemView::resizeEvent(QResizeEvent *)
{
    m_bg->setGeometry(rect());
    m_scroll->setGeometry(rect());
    if (m_progress)
        m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
    m_titleLabel->setGeometry(10, 6, width() - 20, 20);
    m_descLabel->setGeometry(10, 28, width() - 20, kBottomHeight - 30);
    // Keeps the bar shown or hidden as it was, at the place that fits the new height.
    placeBottom(false);
    layoutZoom();
}

void PhotoItemView::paintEvent(QPaintEvent *) {}

// Call setType first, since dataPrepare reads the type at once to choose the opening. A null model
// leaves the earlier picture and captions on show.
void PhotoItemView::setPhotoModel(PhotoModelPtr model)
{
    m_model = std::move(model);
    if (m_model)
        dataPrepare();
}

void PhotoItemView::dataPrepare()
{
    if (!m_model->image.isNull()) {
        m_imageView->setImage(m_model->image);
        m_hasImage = true;
    } else {
        const QImage placeholder = placeholderFor(PhoneScreen::size(), 0.3);
        if (placeholder.isNull())
            return;
        m_imageView->setImage(placeholder);
        // The download may outlive the page, so the callbacks hold a guarded pointer instead of
        // this.
        QPointer<PhotoItemView> self(this);
        const PhotoModelPtr model = m_model;
        UiCategories::imageWithUrlStr(
            m_imageView, m_model->image_HD_U, placeholder,
            [self](qint64 received, qint64 expected) {
                // An unknown total length arrives as zero or less and cannot give a fraction.
                if (!self || !self->m_progress || expected <= 0)
                    return;
                self->m_progress->show();
                self->m_progress->setProgress(float(received) / float(expected));
            },
            [self, model](const QImage &image, const QString &) {
                // A reused page may hold another photo by now; a late picture for the earlier
                // model is dropped.
                if (!self || self->m_model != model)
                    return;
                // After a failed download the placeholder stays and the page cannot be zoomed.
                self->m_hasImage = !image.isNull();
                if (!image.isNull()) {
                    self->m_imageView->setImage(image);
                    self->layoutZoom();
                    // Fills the ring when the picture arrives without a last progress report.
                    if (self->m_progress && self->m_progress->progress() < 1)
                        self->m_progress->setProgress(1);
                }
            });
    }
    const QRectF target = m_imageView->calF();
    // The picture grows out of its source view once per model: the flag is cleared below, so
    // paging back shows the photo in place.
    if (m_model->isFromSourceFrame && m_type == PhotoBroswerVCTypeZoom) {
        ViewLook::setAlpha(m_bg, 0);
        ViewLook::animateAlpha(m_bg, 220, 1);
        const QRectF from = m_model->sourceFrame();
        m_imageView->setGeometry(from.toRect());
        ViewAnimation::animate(m_imageView, "frame", 0, 520, ViewAnimation::Curve::Spring,
                               [this, from, target](double t) { m_imageView->setGeometry(lerp(from, target, t).toRect()); });
        m_model->isFromSourceFrame = false;
    } else {
        m_imageView->setGeometry(target.toRect());
    }
    m_titleLabel->setText(m_model->title);
    m_descLabel->setText(m_model->desc);
}

void PhotoItemView::layoutZoom()
{
    // The content grows with the zoom; a picture smaller than the page stays centred.
    const QSizeF page = size();
    // On a 375x667 page a 375x250 picture at zoom 2.5 measures 937.5x625. The content becomes
    // 938x667, wide enough to scroll sideways, and the picture sits 21 points from the top.
    const QRectF fitted = scaledAbout(m_imageView->calF(), QPointF(page.width() / 2, page.height() / 2), m_zoom);
    const QSizeF content(qMax(page.width(), fitted.width()), qMax(page.height(), fitted.height()));
    m_content->resize(content.toSize());
    QRectF r = fitted;
    r.moveCenter(QPointF(content.width() / 2, content.height() / 2));
    if (!ViewAnimation::isRunning(m_imageView, "frame"))
        m_imageView->setGeometry(r.toRect());
}

void PhotoItemView::setZoomScale(double scale, bool animated)
{
    scale = qBound(1.0, scale, kMaxZoom); // below 1 snaps back to 1
    // Starting from the current zoom lets a new call take over midway without a jump.
    const double from = m_zoom;
    ViewAnimation::animate(this, "zoom", 0, animated ? 250 : 0, ViewAnimation::Curve::EaseInOut, [this, from, scale](double t) {
        m_zoom = from + (scale - from) * t;
        layoutZoom();
    });
}

void PhotoItemView::mouseReleaseEvent(QMouseEvent *event)
{
    tapAt(event->position().toPoint());
}

void PhotoItemView::tapAt(const QPoint &point)
{
    // A second tap within the interval stops the timer, so the single-tap action does not fire as
    // well. The double tap counts at the place of the first tap.
    if (m_tapTimer->isActive()) {
        m_tapTimer->stop();
        doubleTapAt(m_firstTap);
        return;
    }
    m_firstTap = point;
    m_tapTimer->start(kDoubleTapMs, false, [this] {
        if (m_singleTap)
            m_singleTap();
    });
}

void PhotoItemView::doubleTapAt(const QPoint &point)
{
    // The picture's geometry is in content coordinates; adding the content's position, which moves
    // with scrolling, turns it into page coordinates.
    const bool onPicture = m_imageView->geometry().translated(m_content->pos()).contains(point);
    if (!onPicture) {
        if (m_singleTap)
            m_singleTap(); // a double tap beside the picture counts as a tap on the page
        return;
    }
    if (!m_hasImage)
        return;
    if (m_zoom <= 1) {
        setZoomScale(kMaxZoom);
        m_scroll->horizontalScrollBar()->setValue(int(point.x() * (kMaxZoom - 1)));
        m_scroll->verticalScrollBar()->setValue(int(point.y() * (kMaxZoom - 1)));
    } else {
        setZoomScale(1);
    }
}

void PhotoItemView::placeBottom(bool animated)
{
    const int shownY = height() - kBottomHeight;
    // Tag 0 means shown, 1 hidden just below the page: at height 667 the bar's top is at 607 or
    // 667.
    const int to = m_bottomTag == 0 ? shownY : height();
    if (!animated) {
        m_bottom->setGeometry(0, to, width(), kBottomHeight);
        return;
    }
    const int from = m_bottom->y();
    ViewAnimation::animate(m_bottom, "move", 0, 250, ViewAnimation::Curve::EaseInOut,
                           [this, from, to](double t) { m_bottom->move(0, qRound(from + (to - from) * t)); });
}

void PhotoItemView::handleBotoomView()
{
    m_bottomTag = m_bottomTag == 0 ? 1 : 0;
    placeBottom(true);
}

void PhotoItemView::reset()
{
    // Cancelled first, as a running zoom would write m_zoom again after it is set to 1.
    ViewAnimation::cancel(this, "zoom");
    m_zoom = 1;
    m_hasImage = false;
    m_imageView->setGeometry(0, 0, 0, 0);
}

void PhotoItemView::save(std::function<void()> success, std::function<void()> failure)
{
    if (m_hasImage && !m_imageView->image().isNull()) {
        UiCategories::savedPhotosAlbum(m_imageView->image(), std::move(success), std::move(failure));
        return;
    }
    // Without a real picture the failure is reported half a second later, not from inside this
    // call.
    Timers::after(nullptr, 500, [failure] {
        if (failure)
            failure();
    });
}

// Shrinks the picture back into its source view while the background and caption bar fade. Meant
// as the page's last act, since nothing here puts the picture back into the scroll content.
void PhotoItemView::zoomDismiss(std::function<void()> completion)
{
    QPointer<ImageView> source = m_model ? m_model->sourceImageView : nullptr;
    // Hidden so that the picture is not seen twice during the flight.
    if (source)
        source->hide();
    ViewLook::animateAlpha(m_bg, 400, 0);
    ViewLook::animateAlpha(m_bottom, 400, 0);
    // Taken in page coordinates before the picture leaves the content, so it does not jump when
    // its parent changes.
    const QRectF from = QRectF(m_imageView->geometry()).translated(m_content->pos());
    const QRectF to = m_model ? m_model->sourceFrame() : QRectF();
    m_imageView->setParent(this);
    m_imageView->setGeometry(from.toRect());
    // setParent hides a widget, so it has to be shown again.
    m_imageView->show();
    if (source)
        m_imageView->setContentMode(source->contentMode());
    ViewAnimation::animate(
        m_imageView, "frame", 0, 500, ViewAnimation::Curve::Spring,
        [this, from, to](double t) { m_imageView->setGeometry(lerp(from, to, t).toRect()); },
        [source, completion](bool finished) {
            // The source view returns even when the animation is cut short; completion runs only
            // after a full one.
            if (source)
                source->show();
            if (finished && completion)
                completion();
        });
}
