/*
 * Shows photos as pages side by side in a scroll area, under a bar with a close button, a counter
 * and a save button. show() checks the input and opens the browser by its type, and dismiss()
 * closes it by the same type. A drag reaches eventFilter(), which moves the scroll bar; the bar's
 * signal leads through scrollToOffset() to setPage() and setNextPage(), which put the current page
 * and a neighbour in place. Pages in use sit in m_visible by page number, and once a drag settles
 * the others go to m_reusable for later pages.
 */
#include "ui/PhotoBroswerVC.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/PhotoItemView.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// Space after each page; it counts in the stride but not in the page's own width.
constexpr int kGap = 20;
// The 44 px buttons start 20 px down, so they end at the bar's lower edge: 20 + 44 = 64.
constexpr int kTopBarHeight = 64;

} // namespace

// The checks come before the browser is created, so a null return leaves nothing behind. Callers
// must expect null for an empty list, a failed model check, an index past the end, a missing
// controller or, for zoom, a controller without a window.
PhotoBroswerVC *PhotoBroswerVC::show(ViewController *handleVC, PhotoBroswerVCType type, unsigned index,
                                     const std::function<QList<PhotoModelPtr>()> &photoModelBlock)
{
    const QList<PhotoModelPtr> models = photoModelBlock ? photoModelBlock() : QList<PhotoModelPtr>();
    if (models.isEmpty())
        return nullptr;
    const QString error = PhotoModel::check(models, type);
    if (!error.isEmpty()) {
        qWarning().noquote() << error;
        return nullptr;
    }
    if (index >= unsigned(models.size())) {
        qWarning().noquote() << QStringLiteral("错误：index越界！");
        return nullptr;
    }
    // This range test needs Push to be the lowest and Zoom the highest value; a new type has to
    // lie between them.
    if (!handleVC || type < PhotoBroswerVCTypePush || type > PhotoBroswerVCTypeZoom)
        return nullptr;
    if (type == PhotoBroswerVCTypeZoom && !handleVC->window()) {
        qWarning().noquote() << QStringLiteral("错误：窗口为空！");
        return nullptr;
    }
    auto *vc = new PhotoBroswerVC;
    // The order matters: setPhotoModels() reads the model at m_index, and openByType() needs
    // m_type and m_handle.
    vc->m_index = index;
    vc->setPhotoModels(models);
    vc->m_type = type;
    vc->m_handle = handleVC;
    vc->openByType();
    return vc;
}

void PhotoBroswerVC::setPhotoModels(const QList<PhotoModelPtr> &models)
{
    m_models = models;
    m_pageCount = unsigned(models.size());
    m_models.at(m_index)->isFromSourceFrame = true;
    // setPage() fills the counter and m_current; viewDidLoad() only puts the first page in place.
    Timers::after(this, 300, [this] { setPage(m_index); });
}

void PhotoBroswerVC::openByType()
{
    switch (m_type) {
    case PhotoBroswerVCTypePush:
    case PhotoBroswerVCTypeTransition:
        if (NavigationController *nav = m_handle->navigationController())
            nav->pushViewController(this, m_type == PhotoBroswerVCTypePush);
        break;
    case PhotoBroswerVCTypeModal:
        m_handle->presentViewController(this, true);
        break;
    case PhotoBroswerVCTypeZoom: {
        QWidget *window = m_handle->window();
        QPointer<ImageView> source = m_models.at(m_index)->sourceImageView;
        // The source picture is hidden while the photo opens and comes back when the bar's 250 ms
        // fade ends. The QPointer covers its deletion in between.
        if (source)
            source->hide();
        // Qt hides a widget when its parent changes, so it has to be shown again below.
        setParent(window);
        setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height());
        setParentViewController(m_handle);
        // Builds the children now, because m_topBar is used a few steps further on.
        loadViewIfNeeded();
        // The browser goes straight into the window here, so it makes the appearance calls itself,
        // around the showing.
        beginAppearance(true);
        // Qualified, because the static show() of this class hides the inherited one.
        QWidget::show();
        raise();
        endAppearance(true);
        ViewLook::setAlpha(m_topBar, 0);
        ViewLook::animateAlpha(m_topBar, 250, 1, [source](bool) {
            if (source)
                source->show();
        });
        // The background is transparent until now, so the page behind stays visible while the
        // photo opens.
        Timers::after(this, 600, [this] {
            QPalette p = palette();
            p.setColor(QPalette::Window, Qt::black);
            setPalette(p);
        });
        break;
    }
    }
}

// At a width of 375 the stride is 395, so page 2 starts at 790.
int PhotoBroswerVC::pageStride() const
{
    return width() + kGap;
}

void PhotoBroswerVC::viewDidLoad()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, m_type == PhotoBroswerVCTypeZoom ? Qt::transparent : Qt::black);
    setPalette(p);
    resize(PhoneScreen::size());
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    // Signals are ignored until layoutPages() has jumped to the opening page, so that jump is not
    // taken for a scroll.
    QObject::connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        if (m_scrolledToIndex)
            scrollToOffset(m_scroll->horizontalScrollBar()->value());
    });

    // Created after the scroll area, so it lies above the photos.
    m_topBar = new QWidget(this);
    m_topBar->setAutoFillBackground(true);
    QPalette bp = m_topBar->palette();
    bp.setColor(QPalette::Window, QColor(0, 0, 0, 150));
    m_topBar->setPalette(bp);
    auto *close = new QPushButton(QStringLiteral("✕"), m_topBar);
    close->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-size: 20px; background: transparent; }"));
    close->setGeometry(8, 20, 44, 44);
    QObject::connect(close, &QPushButton::clicked, this, [this] { leftBtnClick(); });
    m_topBarLabel = plainLabel(m_topBar);
    m_topBarLabel->setAlignment(Qt::AlignCenter);
    m_topBarLabel->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold;"));
    auto *save = new PBSaveBtn(m_topBar);
    save->onClick = [this] { rightBtnClick(); };
    m_saveBtn = save;

    // pagesPrepare
    showWithPage(m_index);
    layoutPages();
}

void PhotoBroswerVC::layoutPages()
{
    if (!m_scroll)
        return;
    // The area is one stride wide, so the scroll range ends where the last page starts: 3 pages at
    // width 375 give 1185 - 395 = 790.
    m_scroll->setGeometry(0, 0, width() + kGap, height());
    m_content->resize(pageStride() * int(m_pageCount), height());
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        it.value()->setGeometry(pageStride() * int(it.key()), 0, width(), height());
    // Follows the tag, so a resize keeps a hidden bar above the upper edge.
    m_topBar->setGeometry(0, m_topBarTag == 0 ? 0 : -kTopBarHeight, width(), kTopBarHeight);
    m_topBarLabel->setGeometry(60, 20, width() - 120, 44);
    m_saveBtn->setGeometry(width() - 52, 20, 44, 44);
    if (!m_scrolledToIndex && width() > 0) {
        // The scroll area learns the content size only once shown; the range is needed now.
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        // The bar clamps setValue() to its range, so the range has to be widened first.
        bar->setRange(0, qMax(bar->maximum(), m_content->width() - m_scroll->width()));
        bar->setValue(pageStride() * int(m_index));
        m_scrolledToIndex = true;
    }
}

void PhotoBroswerVC::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutPages();
}

void PhotoBroswerVC::viewWillAppear(bool)
{
    // The browser has a bar of its own; viewWillDisappear() brings the navigation bar back.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void PhotoBroswerVC::viewWillDisappear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(false);
}

QString PhotoBroswerVC::pageLabelText() const
{
    return m_topBarLabel ? m_topBarLabel->text() : QString();
}

// Gives null when no view is spare, and the caller then makes one.
PhotoItemView *PhotoBroswerVC::dequeReusablePhotoItemView()
{
    if (m_reusable.isEmpty())
        return nullptr;
    PhotoItemView *view = *m_reusable.begin();
    m_reusable.erase(m_reusable.begin());
    view->reset();
    return view;
}

// Does nothing for a page already in place or past the end, so callers need not test for either.
// m_created counts new views, not reused ones.
void PhotoBroswerVC::showWithPage(unsigned page)
{
    if (m_visible.contains(page) || page >= m_pageCount)
        return;
    PhotoItemView *view = dequeReusablePhotoItemView();
    if (!view) {
        view = new PhotoItemView(m_content);
        // Installed once, at creation; a reused view keeps the filter.
        view->installEventFilter(this);
        ++m_created;
    }
    view->setItemViewSingleTapBlock([this] { singleTap(); });
    m_visible.insert(page, view);
    view->setPageIndex(page);
    view->setType(m_type);
    view->setGeometry(pageStride() * int(page), 0, width(), height());
    view->setPhotoModel(m_models.at(page));
    view->show();
    // Needed for a reused view, which was put aside at alpha 0.
    ViewLook::setAlpha(view, 1);
}

// Adding a half before cutting off the fraction gives the nearest page: at a stride of 395, offset
// 197 gives 0 and 198 gives 1.
unsigned PhotoBroswerVC::pageCalWithScrollView() const
{
    const double w = pageStride();
    return w <= 0 ? 0 : unsigned(m_scroll->horizontalScrollBar()->value() / w + 0.5);
}

// When the bar is elsewhere this only moves it, and the real work happens in the second call that
// the signal makes. At either end the bar clamps, so dragging further sends no signal and changes
// nothing.
void PhotoBroswerVC::scrollToOffset(double x)
{
    if (m_scroll->horizontalScrollBar()->value() != qRound(x)) {
        m_scroll->horizontalScrollBar()->setValue(qRound(x)); // comes back here through the signal
        return;
    }
    const unsigned a = pageCalWithScrollView();
    // 0 stands for no start page held, and the page nearest now is then taken.
    if (m_dragPage == 0)
        m_dragPage = a;
    setPage(a);
    const double w = pageStride();
    unsigned next;
    // Prepares the neighbour on the side being uncovered. From page 1 at a stride of 395, offset
    // 500 is past 395 and prepares page 2, while offset 300 prepares page 0.
    if (x > m_dragPage * w) {
        if (a + 1 >= m_pageCount)
            return;
        next = a + 1;
    } else if (a != 0 && x < m_dragPage * w) {
        next = a - 1;
    } else {
        return;
    }
    setNextPage(next);
}

void PhotoBroswerVC::setNextPage(unsigned page)
{
    // The number alone is not enough: the same page may have been put aside since it was last
    // prepared.
    if (page == m_nextPage && m_visible.contains(page))
        return;
    m_nextPage = page;
    showWithPage(page);
}

// Runs before the settling scroll, which then records the page it lands on as the new start.
void PhotoBroswerVC::scrollViewDidEndDragging()
{
    m_dragPage = 0;
}

void PhotoBroswerVC::scrollViewDidEndDecelerating()
{
    reuserAndVisibleHandle(pageCalWithScrollView());
}

// Puts aside every page in use but the given one. Zoom returns to 1 so that the view does not
// bring an enlarged state to its next photo.
void PhotoBroswerVC::reuserAndVisibleHandle(unsigned page)
{
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it.key() == page) {
            ++it;
            continue;
        }
        PhotoItemView *view = it.value();
        view->setZoomScale(1, false);
        ViewLook::setAlpha(view, 0);
        m_reusable.insert(view);
        // erase() gives the next entry, so only the kept page steps the iterator itself.
        it = m_visible.erase(it);
    }
}

void PhotoBroswerVC::setPage(unsigned page)
{
    // Page 0 is never skipped here; repeating it costs little, as showWithPage() returns early for
    // a page in place.
    if (page == m_page && page != 0 && m_current)
        return;
    m_page = page;
    // The counter starts at one: page 0 of 3 reads "1 / 3".
    if (m_topBarLabel)
        m_topBarLabel->setText(QStringLiteral("%1 / %2").arg(page + 1).arg(m_pageCount));
    // Has to come before the lookup, which gives null for a page not in place.
    showWithPage(page);
    m_current = m_visible.value(page);
}

// Tag 0 means the bar is down and 1 that it is out of sight above. The slide starts from the bar's
// present position, so a tap in mid-slide causes no jump.
void PhotoBroswerVC::singleTap()
{
    const int t = m_topBarTag;
    m_topBarTag = t == 0 ? 1 : 0;
    const int from = m_topBar->y(), to = t == 1 ? 0 : -kTopBarHeight;
    ViewAnimation::animate(m_topBar, "move", 0, 250, ViewAnimation::Curve::EaseInOut,
                           [this, from, to](double x) { m_topBar->move(0, qRound(from + (to - from) * x)); });
    for (PhotoItemView *view : m_visible)
        view->handleBotoomView();
    // Spare views get the same call, so they keep in step with the ones on screen.
    for (PhotoItemView *view : m_reusable)
        view->handleBotoomView();
}

// The mode is a ProgressHud::Mode passed as an int. With 0 ms the hint stays until another
// replaces it.
void PhotoBroswerVC::statusHint(int mode, const QString &text, int ms)
{
    // One hint at a time: a new one replaces the one shown.
    if (m_hint)
        m_hint->hide(false);
    auto *hud = new ProgressHud(this);
    hud->setMode(static_cast<ProgressHud::Mode>(mode));
    hud->setLabelText(text);
    hud->show(true);
    if (ms > 0)
        hud->hide(true, ms);
    m_hint = hud;
}

// A page without a picture and a photo its model reports as stored both end here with a hint;
// otherwise the save starts.
void PhotoBroswerVC::rightBtnClick()
{
    PhotoItemView *item = m_current;
    if (!item || !item->hasImage()) {
        statusHint(int(ProgressHud::Mode::ErrorMark), QStringLiteral("无图片数据"), 1000);
        return;
    }
    const PhotoModelPtr model = m_models.value(int(m_page));
    if (model && model->read()) {
        statusHint(int(ProgressHud::Mode::Text), QStringLiteral("图片已存"), 1000);
        return;
    }
    statusHint(int(ProgressHud::Mode::Indeterminate), QStringLiteral("保存中"), 0);
    // The save may finish after the browser is gone, so both handlers test this pointer first.
    QPointer<PhotoBroswerVC> self(this);
    item->save(
        [self, model] {
            if (!self)
                return;
            // The half second keeps the progress hint readable before success replaces it. The
            // model is told to save only after the picture itself was saved.
            Timers::after(self, 500, [self, model] {
                self->statusHint(int(ProgressHud::Mode::SuccessMark), QStringLiteral("保存成功"), 1000);
                if (model)
                    model->save();
            });
        },
        [self] {
            if (self)
                self->statusHint(int(ProgressHud::Mode::ErrorMark), QStringLiteral("保存失败"), 1000);
        });
}

void PhotoBroswerVC::leftBtnClick()
{
    dismiss();
}

void PhotoBroswerVC::dismiss()
{
    switch (m_type) {
    case PhotoBroswerVCTypePush:
    case PhotoBroswerVCTypeTransition:
        if (NavigationController *nav = navigationController())
            nav->popViewController(m_type == PhotoBroswerVCTypePush);
        break;
    case PhotoBroswerVCTypeModal:
        dismissViewController(true);
        break;
    case PhotoBroswerVCTypeZoom: {
        // Cleared first, so the page behind shows while the photo leaves.
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::transparent);
        setPalette(p);
        // An enlarged photo returns to scale 1 before leaving. Mouse input is ignored for those
        // 500 ms, so another click cannot start a second closing.
        if (m_current && m_current->zoomScale() > 1) {
            m_current->setZoomScale(1);
            setAttribute(Qt::WA_TransparentForMouseEvents, true);
            Timers::after(this, 500, [this] {
                setAttribute(Qt::WA_TransparentForMouseEvents, false);
                zoomOut();
            });
        } else {
            zoomOut();
        }
        break;
    }
    }
}

// The photo goes back to its source when that frame touches the screen. An empty frame, as when
// there is no model, intersects nothing, so the whole browser fades instead.
void PhotoBroswerVC::zoomOut()
{
    ViewLook::animateAlpha(m_topBar, 400, 0);
    const PhotoModelPtr model = m_models.value(int(m_page));
    const QRectF source = model ? model->sourceFrame() : QRectF();
    const QRectF screen(0, 0, PhoneScreen::width(), PhoneScreen::height());
    if (source.intersects(screen) && m_current) {
        m_current->zoomDismiss([this] { zoomOutHandle(); });
        return;
    }
    // Fades while growing: halfway, alpha is 0.5 and scale 1.1.
    ViewAnimation::animate(
        this, "out", 0, 500, ViewAnimation::Curve::EaseInOut,
        [this](double t) {
            ViewLook::setAlpha(this, 1 - t);
            ViewLook::setScale(this, 1 + 0.2 * t);
        },
        [this](bool) { zoomOutHandle(); });
}

// Undoes by hand what the zoom branch of openByType() set up, with the appearance calls around the
// hiding.
void PhotoBroswerVC::zoomOutHandle()
{
    m_handle = nullptr;
    m_models.clear();
    beginAppearance(false);
    QWidget::hide();
    endAppearance(false);
    setParentViewController(nullptr);
    // Deferred, because this runs inside a callback that the object's own closing animation makes.
    deleteLater();
}

bool PhotoBroswerVC::eventFilter(QObject *watched, QEvent *event)
{
    // A sideways drag on a page moves the pages; letting go settles on the nearer one.
    auto *page = dynamic_cast<PhotoItemView *>(watched);
    if (!page)
        return ViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Global positions are used because the page moves with the scroll, which would shift
        // local ones.
        m_press = static_cast<QMouseEvent *>(event)->globalPosition();
        m_pressOffset = m_scroll->horizontalScrollBar()->value();
        return false;
    case QEvent::MouseMove: {
        if (!m_press)
            return false;
        const double dx = static_cast<QMouseEvent *>(event)->globalPosition().x() - m_press->x();
        // Up to 10 px the event goes on to the page, so a slightly unsteady tap still works.
        if (std::abs(dx) > 10)
            scrollToOffset(m_pressOffset - dx);
        return std::abs(dx) > 10;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_press)
            return false;
        const double dx = static_cast<QMouseEvent *>(event)->globalPosition().x() - m_press->x();
        m_press.reset();
        if (std::abs(dx) <= 10)
            return false;
        scrollViewDidEndDragging();
        // Pressed at offset 395 with a stride of 395, a drag of 250 px to the left gives 645 / 395
        // = 1.63 and settles on page 2; 150 px gives 1.38 and falls back to page 1. The bounds
        // hold it to existing pages.
        const int target = qBound(0, int(std::lround((m_pressOffset - dx) / pageStride())), int(m_pageCount) - 1);
        scrollToOffset(target * pageStride());
        // Must follow the settling scroll, because it keeps the page nearest to the bar's
        // position.
        scrollViewDidEndDecelerating();
        return true;
    }
    default:
        return false;
    }
}
