/*
 * Shows a pop-up over a host widget with a grid of item buttons and a bar below, and reports the
 * chosen item. showToView snapshots the host, builds the pop-up and has the centre view create its
 * buttons and move them in; clicks return through the delegate calls, and the bar through its two
 * callbacks. Moves in and out switch the host's interaction off until their last button has
 * finished, and clicks and closing check that shared state. Hiding is delayed, then fades the
 * pop-up out and deletes it, with m_hiding keeping it to one run.
 */
#include "ui/BHBPopView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/KeyModal.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/BHBEffects.h"

namespace {
constexpr int kPerPage = 6;
constexpr int kBarHeight = 50;


void animateTo(QWidget *w, int delayMs, int durationMs, ViewAnimation::Curve curve, double toAlpha, double toScale,
               const QPoint &toPos, std::function<void(bool)> done = {})
{
    // Start values are taken at the call, not after the delay, so the widget must already be in
    // its starting place and look.
    const double a0 = ViewLook::alpha(w), s0 = ViewLook::scale(w);
    const QPoint p0 = w->pos();
    ViewAnimation::animate(
        w, "bhb", delayMs, durationMs, curve,
        [=](double t) {
            // Alpha is held between its two ends while scale and position follow t freely, so a
            // curve that overshoots can carry the widget past its target and back. From y 900 to
            // 300, t = 1.05 gives 270.
            ViewLook::setAlpha(w, a0 + (toAlpha - a0) * qBound(0.0, t, 1.0));
            ViewLook::setScale(w, s0 + (toScale - s0) * t);
            w->move(QPoint(qRound(p0.x() + (toPos.x() - p0.x()) * t), qRound(p0.y() + (toPos.y() - p0.y()) * t)));
        },
        std::move(done));
}

// An image drawn over the whole widget (optionally stretchable) with an optional icon.
class ImageButton : public QAbstractButton
{
public:
    ImageButton(QWidget *parent, const QString &icon, const QString &background)
        : QAbstractButton(parent)
        , m_icon(Resources::image(icon))
        , m_background(StretchableImage::centreStretch(Resources::image(background)))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn before the transform is applied, so that turning or scaling the button affects the
        // icon and not the background.
        m_background.draw(p, QRectF(rect()));
        ViewLook::applyTransform(this, p);
        if (!m_icon.isNull()) {
            const QSizeF s = Resources::pointSize(m_icon);
            p.drawImage(QRectF(width() / 2.0 - s.width() / 2, height() / 2.0 - s.height() / 2, s.width(), s.height()), m_icon);
        }
    }

private:
    QImage m_icon;
    StretchableImage m_background;
};
} // namespace

void BHBInteraction::setEnabled(QWidget *host, bool enabled)
{
    if (!host)
        return;
    // The attribute makes Qt pass mouse events by the host and its children. The property records
    // the same state for isEnabled, which also has to stop actions that do not come from the
    // mouse, such as the Escape key.
    host->setProperty("exhNoInteraction", !enabled);
    host->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool BHBInteraction::isEnabled(const QWidget *host)
{
    // A host that was never switched has no such property, which reads as false and so counts as
    // enabled; a null host counts as disabled.
    return host && !host->property("exhNoInteraction").toBool();
}

BHBCustomBtn::BHBCustomBtn(QWidget *parent)
    : QAbstractButton(parent)
{
}

void BHBCustomBtn::setIconImage(const QImage &image)
{
    m_icon = image;
    update();
}

QRectF BHBCustomBtn::imageRectForContentRect(const QRectF &c) const
{
    // Picture (75) and title (30) are centred as one block of 105. In a height of 120 the picture
    // starts at 7.5 and the title at 82.5.
    return QRectF(0, (c.height() - 75 - 30) / 2, c.width(), 75);
}

QRectF BHBCustomBtn::titleRectForContentRect(const QRectF &c) const
{
    return QRectF(0, (c.height() - 75 - 30) / 2 + 75, c.width(), 30);
}

void BHBCustomBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    ViewLook::applyTransform(this, p);
    const QRectF content(rect());
    if (!m_icon.isNull()) {
        const QRectF r = imageRectForContentRect(content);
        const QSizeF s = Resources::pointSize(m_icon);
        // The icon keeps its own point size, centred in the picture area rather than stretched to
        // it.
        p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()), m_icon);
    }
    QFont f;
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::darkGray);
    p.drawText(titleRectForContentRect(content), Qt::AlignCenter, text());
}

void BHBCustomBtn::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position();
    QAbstractButton::mousePressEvent(event);
}

void BHBCustomBtn::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    // The base class runs first because it updates isDown. Travel is the horizontal plus the
    // vertical distance from the press: 2 and 2 make 4 and count as a drag, 2 and 1 do not. The
    // callback can run many times in one drag.
    if (isDown() && rect().contains(event->position().toPoint())
        && (event->position() - m_pressPos).manhattanLength() > 3 && onDragInside)
        onDragInside();
}

BHBCenterView::BHBCenterView(const QRectF &frame, QWidget *host, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_host(host)
{
    // Covers the pop-up above the bar so buttons moving in are not cut at the grid's edge;
    // taps between buttons go on to the pop-up.
    setGeometry(0, 0, parent->width(), parent->height() - kBarHeight);
}

QRectF BHBCenterView::buttonFrame(int i) const
{
    const double W = m_frame.width(), H = m_frame.height();
    // Three columns and two rows to a page, with whole-number division giving the row. Item 4
    // lands in column 1, row 1. Item 7 would be in row 2, at y = H; it goes one screen width to
    // the right and up by H, to the top row of the second page.
    double x = (i % 3) * W / 3, y = (i / 3) * H * 0.5;
    if (i >= kPerPage) {
        x += PhoneScreen::width();
        y -= H;
    }
    return QRectF(x, y, W / 3, H / 2);
}

void BHBCenterView::placeButton(BHBCustomBtn *button, double dy)
{
    // Scrolling works by moving the buttons: the offset is taken off their x here. dy shifts a
    // button down from its place for the move in.
    const QRectF f = buttonFrame(button->tag()).translated(m_frame.x() - m_offsetX, m_frame.y() + dy);
    button->setGeometry(f.toRect());
}

void BHBCenterView::reloadData()
{
    qDeleteAll(m_items);
    m_items.clear();
    // This list points at the buttons just deleted, so it has to be emptied with m_items.
    m_visible.clear();
    const int count = m_dataSource ? m_dataSource->numberOfItemsWithCenterView(this) : 0;
    for (int i = 0; i < count; ++i) {
        const BHBItem item = m_dataSource->itemWithCenterView(this, i);
        auto *b = new BHBCustomBtn(this);
        b->setIconImage(Resources::image(item.icon));
        b->setText(item.title);
        // The tag must be set before placeButton, which takes the button's position from it.
        b->setTag(i);
        QObject::connect(b, &QAbstractButton::pressed, b, [this, b] { didTouchBtn(b); });
        b->onDragInside = [this, b] { didCancelBtn(b); };
        QObject::connect(b, &QAbstractButton::clicked, b, [this, b] { didClickBtn(b); });
        m_items << b;
        if (item.isMore)
            m_moreBtn = b;
        placeButton(b);
        b->show();
    }
    // With m_visible empty, this picks the first page and moves that in.
    btnPositonAnimation(false);
}

void BHBCenterView::firstPage()
{
    m_visible.clear();
    for (BHBCustomBtn *b : m_items) {
        // Stopping here relies on m_items being in tag order, as reloadData fills it.
        if (b->tag() >= kPerPage)
            break;
        m_visible << b;
    }
}

void BHBCenterView::btnPositonAnimation(bool remove)
{
    if (m_visible.isEmpty())
        firstPage();
    // Only the end of a button's animation gives touches back: with no button the host
    // must not be left without them.
    if (m_visible.isEmpty())
        return;
    // Set before the animations start, since it is their end that switches it on again.
    BHBInteraction::setEnabled(m_host, false);
    if (remove)
        removeAnimation();
    else
        moveInAnimation();
}

void BHBCenterView::moveInAnimation()
{
    // The distance from the grid's top to the bottom of the screen. On a screen 667 high with the
    // grid at 246.8 it is 420.2, which starts the top row right at the bottom edge.
    const double drop = PhoneScreen::height() - m_frame.y();
    const int n = m_visible.size();
    QPointer<QWidget> host = m_host;
    for (int k = 0; k < n; ++k) {
        BHBCustomBtn *b = m_visible.at(k);
        placeButton(b, drop);
        ViewLook::setAlpha(b, 0);
        const QPoint home = buttonFrame(b->tag()).translated(m_frame.x() - m_offsetX, m_frame.y()).toRect().topLeft();
        // Durations are equal and delays grow with k, so the last button finishes last. With six
        // buttons it starts after 150 ms.
        const bool last = k == n - 1;
        animateTo(b, k * 30, 350, ViewAnimation::Curve::Spring, 1.0, ViewLook::scale(b), home, [host, last](bool) {
            if (last)
                BHBInteraction::setEnabled(host, true);
        });
    }
}

void BHBCenterView::removeAnimation()
{
    const double drop = PhoneScreen::height() - m_frame.y();
    const int n = m_visible.size();
    QPointer<QWidget> host = m_host;
    // Goes backwards so the last button leaves first. With six buttons, button 0 waits 180 ms and
    // ends at 680 ms, shortly before the pop-up's own fade ends at about 700 ms.
    for (int k = n - 1; k >= 0; --k) {
        BHBCustomBtn *b = m_visible.at(k);
        const QPoint to = b->pos() + QPoint(0, qRound(drop));
        const bool startedLast = k == 0;
        // The callback holds the host through a QPointer and nothing of this view, so it does not
        // depend on either still existing; setEnabled ignores a null host.
        animateTo(b, (n - k) * 30, 500, ViewAnimation::Curve::EaseInOut, 0.0, ViewLook::scale(b), to, [host, startedLast](bool) {
            if (startedLast)
                BHBInteraction::setEnabled(host, true);
        });
    }
}

void BHBCenterView::dismis()
{
    btnPositonAnimation(true);
}

void BHBCenterView::setOffsetX(double x, bool animated)
{
    const double from = m_offsetX;
    // Each step places the buttons of both pages anew, so they slide as one sheet. Without
    // animation the duration is 0.
    ViewAnimation::animate(this, "offset", 0, animated ? 250 : 0, ViewAnimation::Curve::EaseInOut, [this, from, x](double t) {
        m_offsetX = from + (x - from) * t;
        for (BHBCustomBtn *b : m_items)
            placeButton(b);
    });
}

void BHBCenterView::scrollBack()
{
    // Closing after a return must move out the first page's buttons, so the list is changed along
    // with the offset.
    firstPage();
    setOffsetX(0, true);
}

void BHBCenterView::didTouchBtn(BHBCustomBtn *button)
{
    BHBAnimation::scalingWithTime(button, 0.15, 1.2);
}

void BHBCenterView::didCancelBtn(BHBCustomBtn *button)
{
    // Letting go inside the button still emits clicked after a drag. The flag makes didClickBtn
    // drop that click.
    m_btnCanceled = true;
    BHBAnimation::scalingWithTime(button, 0.15, 1.0);
}

void BHBCenterView::didClickBtn(BHBCustomBtn *button)
{
    if (m_btnCanceled) {
        m_btnCanceled = false;
        return;
    }
    if (!BHBInteraction::isEnabled(m_host))
        return;
    if (button == m_moreBtn) {
        BHBAnimation::scalingWithTime(button, 0.25, 1.0);
        if (m_delegate) {
            // From here on the second page counts as visible, so that closing moves out its
            // buttons and choosing an item animates them.
            m_visible.clear();
            for (BHBCustomBtn *b : m_items)
                if (b->tag() >= kPerPage)
                    m_visible << b;
            setOffsetX(m_frame.width(), true);
            m_delegate->didSelectMoreWithCenterView(this, button->tag());
        }
        return;
    }
    for (BHBCustomBtn *b : m_visible) {
        // The chosen button grows while the others shrink, and they fade together from their
        // present alpha.
        const double scale = b == button ? 1.7 : 0.3;
        const double s0 = ViewLook::scale(b), a0 = ViewLook::alpha(b);
        ViewAnimation::animate(
            b, "bhb", 0, 250, ViewAnimation::Curve::EaseInOut,
            [b, s0, a0, scale](double t) {
                ViewLook::setScale(b, s0 + (scale - s0) * t);
                ViewLook::setAlpha(b, a0 * (1 - t));
            },
            [b](bool) { b->QWidget::hide(); });
    }
    // Called at once, while the 250 ms animation is still running; the delay in hideWithView
    // leaves time for it.
    if (m_delegate)
        m_delegate->didSelectItemWithCenterView(this, button->tag());
}

BHBBottomBar::BHBBottomBar(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int W = frame.width(), H = frame.height();
    auto *background = new ImageView(this);
    background->setGeometry(0, 0, W, H);
    background->setImage(Resources::image(QStringLiteral("images.bundle/tabbar_compose_below_background")));
    auto *closeMark = new ImageButton(this, QStringLiteral("images.bundle/tabbar_compose_background_icon_add"), QString());
    closeMark->setGeometry(W / 2 - 25, H / 2 - 25, 50, 50);
    // Presses go past the mark to what lies beneath it; it has no click handler of its own.
    closeMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_closeBtn = closeMark;
    BHBAnimation::revolvingWithTime(closeMark, 0.25, M_PI_4);
    m_backBtn = new ImageButton(this, QStringLiteral("images.bundle/tabbar_compose_background_icon_return"),
                                QStringLiteral("images.bundle/tabbar_compose_left_button"));
    m_backBtn->setGeometry(0, 0, W / 2, H);
    m_secondCloseBtn = new ImageButton(this, QStringLiteral("icon_main_close"), QStringLiteral("images.bundle/tabbar_compose_right_button"));
    // Takes the odd pixel: a width of 375 splits into 187 and 188.
    m_secondCloseBtn->setGeometry(W / 2, 0, W - W / 2, H);
    for (QAbstractButton *b : {m_backBtn, m_secondCloseBtn}) {
        ViewLook::setAlpha(b, 0);
        // Alpha 0 alone would leave the buttons clickable, so they are also closed to the mouse
        // until the second page is shown.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QObject::connect(m_backBtn, &QAbstractButton::clicked, this, [this] { back(); });
    QObject::connect(m_secondCloseBtn, &QAbstractButton::clicked, this, [this] { close(); });
}

void BHBBottomBar::setIsMoreBar(bool isMoreBar)
{
    m_isMoreBar = isMoreBar;
    ViewLook::animateAlpha(m_closeBtn, 250, isMoreBar ? 0 : 1);
    for (QAbstractButton *b : {m_backBtn, m_secondCloseBtn}) {
        ViewLook::animateAlpha(b, 250, isMoreBar ? 1 : 0);
        // Takes effect at once, not at the end of the fade.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, !isMoreBar);
    }
}

void BHBBottomBar::back()
{
    setIsMoreBar(false);
    if (backClick)
        backClick();
}

void BHBBottomBar::close()
{
    if (closeClick)
        closeClick();
}

void BHBBottomBar::btnResetPosition()
{
    BHBAnimation::revolvingWithTime(m_closeBtn, 0.25, 0);
}

BHBPopView::BHBPopView(QWidget *host)
    : QWidget(host)
    , m_host(host)
{
    setGeometry(host->rect());
    const int W = width(), H = height();
    m_background = new ImageView(this);
    m_background->setGeometry(0, 0, W, H);
    m_logo = new ImageView(this);
    m_logo->setGeometry(W / 2, H / 5, 0, 0);
    m_bottomBar = new BHBBottomBar(QRect(0, H - kBarHeight, W, kBarHeight), this);
    // With H = 667 the grid starts at 246.8 and is 266.8 high, so a button is 133.4 high.
    m_centerView = new BHBCenterView(QRectF(0, 0.37 * H, W, 0.4 * H), host, this);
    m_centerView->setDataSource(this);
    m_centerView->setDelegate(this);
    // Closing detaches the bar from the pop-up, so its callbacks do not rely on the pop-up still
    // being there.
    QPointer<BHBPopView> self(this);
    m_bottomBar->backClick = [self] {
        if (self)
            self->m_centerView->scrollBack();
    };
    m_bottomBar->closeClick = [self] {
        if (!self)
            return;
        BHBPlaySoundTool::sharedPlaySoundTool().playWithSoundName(QStringLiteral("close"));
        BHBAnimation::fadeOutWithTime(self->m_bottomBar, 0.25);
        self->hideItems();
        self->hide();
    };
    // Escape closes it as a tap on the background does.
    KeyModal::hold(this, {[this] { closeByUser(); }, {}});
}

QWidget *BHBPopView::viewNotEmpty(QWidget *host)
{
    return host ? host : PhoneWindow::keyWindow();
}

BHBPopView *BHBPopView::showToView(QWidget *host, const QList<BHBItem> &items, SelectBlock selectBlock)
{
    BHBPlaySoundTool::sharedPlaySoundTool().playWithSoundName(QStringLiteral("open"));
    host = viewNotEmpty(host);
    if (!host)
        return nullptr;
    // Taken before the pop-up exists as a child of the host, so that it does not appear in its own
    // background.
    const QImage background = BHBEffects::imageWithView(host);
    auto *pop = new BHBPopView(host);
    pop->m_background->setImage(background);
    pop->m_selectBlock = std::move(selectBlock);
    pop->show();
    pop->raise();
    BHBAnimation::fadeInWithTime(pop, 0.25);
    // Must be set before showItems, which creates the buttons with this pop-up as the data source.
    pop->m_items = items;
    pop->showItems();
    // The host owns the pop-up, and hiding deletes it, so a caller must not keep using this
    // pointer after that.
    return pop;
}

BHBPopView *BHBPopView::showToView(QWidget *host, const QStringList &images, const QStringList &titles, SelectBlock selectBlock)
{
    QList<BHBItem> items;
    // value() gives an empty title when there are fewer titles than images: with three images and
    // two titles the third item has none. Surplus titles are ignored.
    for (int i = 0; i < images.size(); ++i)
        items << BHBItem::initWithTitle(titles.value(i), images.at(i));
    return showToView(host, items, std::move(selectBlock));
}

bool BHBPopView::hostInteractive() const
{
    return BHBInteraction::isEnabled(m_host);
}

void BHBPopView::showItems()
{
    m_centerView->reloadData();
}

void BHBPopView::hideItems()
{
    m_centerView->dismis();
}

void BHBPopView::hide()
{
    hideWithView(this);
}

void BHBPopView::hideWithView(BHBPopView *view)
{
    if (!view || view->m_hiding)
        return;
    view->m_hiding = true;
    // The wait lets the buttons' animations show before the whole pop-up fades; that fade ends by
    // deleting it.
    Timers::after(view, 350, [view] { BHBAnimation::fadeOutWithTime(view, 0.35); });
}

void BHBPopView::hideFromView(QWidget *host)
{
    if (!host)
        return;
    // Hiding starts with a timer, so the list of children does not change during this loop.
    for (auto *child : host->children())
        if (auto *pop = dynamic_cast<BHBPopView *>(child))
            hideWithView(pop);
}

void BHBPopView::didSelectItemWithCenterView(BHBCenterView *, int item)
{
    // The index is the button's tag, checked against m_items before use. The block runs while the
    // pop-up is still on screen.
    if (m_selectBlock && item >= 0 && item < m_items.size())
        m_selectBlock(m_items.at(item), item);
    BHBPlaySoundTool::sharedPlaySoundTool().playWithSoundName(QStringLiteral("open"));
    hide();
}

void BHBPopView::didSelectMoreWithCenterView(BHBCenterView *, int)
{
    BHBPlaySoundTool::sharedPlaySoundTool().playWithSoundName(QStringLiteral("open"));
    m_bottomBar->setIsMoreBar(true);
}

void BHBPopView::mousePressEvent(QMouseEvent *event)
{
    // Stops the press from travelling on to the host underneath.
    event->accept();
    closeByUser();
}

void BHBPopView::closeByUser()
{
    // Escape gets past the block on mouse events, so the host's state is tested here too. The test
    // of m_hiding keeps a second close away from m_bottomBar, which the first one fades out and
    // deletes before the pop-up itself goes.
    if (!hostInteractive() || m_hiding)
        return;
    BHBPlaySoundTool::sharedPlaySoundTool().playWithSoundName(QStringLiteral("close"));
    m_bottomBar->btnResetPosition();
    BHBAnimation::fadeOutWithTime(m_bottomBar, 0.25);
    hideItems();
    hide();
}
