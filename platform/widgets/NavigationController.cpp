/*
 * Keeps a stack of screens under a bar and shows just the topmost one. Each change edits m_stack
 * first and then goes through transition(), which sends the appearance calls, swaps the visible
 * screen, disposes of removed ones and refreshes the bar through updateBar(). The bar knows
 * nothing of the stack: setItems() fills it, and a press of its back button comes out through
 * onBack, which the controller sets to pop. m_stack holds guarded pointers, so a screen deleted
 * elsewhere reads as null and is skipped.
 */
#include "platform/widgets/NavigationController.h"

#include <QLabel>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr int kBarItemHeight = 44;
constexpr int kSideMargin = 8;
// Room kept between the title and the bar's buttons.
constexpr int kTitleGap = 4;

QString buttonStyle(const QColor &tint)
{
    return QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 16px; padding: 0 4px; }")
        .arg(tint.name());
}
} // namespace

NavigationBar::Appearance &NavigationBar::appearance()
{
    static Appearance a = [] {
        Appearance x;
        x.titleFont.setPixelSize(19);
        x.titleFont.setBold(true);
        return x;
    }();
    return a;
}

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
{
    m_back = new QPushButton(this);
    // The tint is read here once and setItems() does not restyle this button, so the appearance
    // must be set before a bar is built.
    m_back->setStyleSheet(buttonStyle(appearance().tint));
    m_back->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_back, &QPushButton::clicked, this, [this] {
        if (onBack)
            onBack();
    });
    // Titles are names from the back end and from other users: shown as written.
    m_title = plainLabel(this);
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    m_title->setAlignment(Qt::AlignCenter);
}

void NavigationBar::setItems(const NavigationItem &item, const QString &fallbackTitle, const QString &backTitle, bool showBack)
{
    qDeleteAll(m_leftButtons);
    qDeleteAll(m_rightButtons);
    m_leftButtons.clear();
    m_rightButtons.clear();
    // Custom views are hidden rather than deleted, and one that has moved to another parent is
    // left alone. A view that is also in the new item is shown again below.
    for (auto &w : m_customLeft + m_customRight)
        if (w && w->parentWidget() == this)
            w->hide();
    m_customLeft.clear();
    m_customRight.clear();
    if (m_titleView && m_titleView != item.titleView && m_titleView->parentWidget() == this)
        m_titleView->hide();

    const Appearance &a = appearance();
    m_title->setFont(a.titleFont);
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(a.titleColor.name()));
    m_fullTitle = item.title.isEmpty() ? fallbackTitle : item.title;
    m_titleView = item.titleView;
    if (m_titleView) {
        m_titleView->setParent(this);
        m_titleView->show();
    }
    m_title->setVisible(!m_titleView);

    for (const auto &b : item.leftItems) {
        if (b.customView) {
            b.customView->setParent(this);
            b.customView->show();
            m_customLeft << b.customView;
        } else {
            m_leftButtons << makeButton(b);
        }
    }
    for (const auto &b : item.rightItems) {
        if (b.customView) {
            b.customView->setParent(this);
            b.customView->show();
            m_customRight << b.customView;
        } else {
            m_rightButtons << makeButton(b);
        }
    }
    // Left items take the place of the back button, even when there is a screen to go back to.
    const bool back = showBack && !item.hidesBackButton && item.leftItems.empty();
    m_back->setText(QStringLiteral("〈 ") + (backTitle.isEmpty() ? QStringLiteral("返回") : backTitle));
    m_back->setVisible(back);
    // Comes after the visibility is settled, as layoutItems() gives the back button room only
    // while it is visible.
    layoutItems();
    update();
}

QString NavigationBar::titleText() const
{
    return m_fullTitle;
}

QPushButton *NavigationBar::makeButton(const BarButtonItem &item)
{
    auto *button = new QPushButton(item.title, this);
    button->setStyleSheet(buttonStyle(appearance().tint));
    if (!item.image.isNull()) {
        button->setIcon(QIcon(QPixmap::fromImage(item.image)));
        button->setIconSize((QSizeF(item.image.size()) / item.image.devicePixelRatio()).toSize());
    }
    auto action = item.action;
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    button->show();
    return button;
}

// Places items from both edges inwards, then leaves the rest to the title; left and right end as
// the inner edges of the two groups. On a bar 320 wide with a back button of 60 and nothing on the
// right, left is 8 + 60 = 68, right is 312 and side is max(68, 8) = 68.
void NavigationBar::layoutItems()
{
    const int top = PhoneScreen::kStatusBarHeight;
    int left = kSideMargin;
    if (m_back->isVisible()) {
        m_back->adjustSize();
        m_back->setGeometry(left, top, m_back->sizeHint().width(), kBarItemHeight);
        left += m_back->width();
    }
    auto place = [&](QWidget *w, bool fromLeft, int &cursor) {
        // Push buttons, and views with no size yet, take their size hint; other custom views keep
        // the size they came with. Height is capped at 44 and centred below the status strip: a
        // height of 30 gives y = 20 + 7 = 27.
        const QSize s = w->size().isEmpty() || qobject_cast<QPushButton *>(w) ? w->sizeHint() : w->size();
        const int h = qMin(s.height(), kBarItemHeight);
        const int x = fromLeft ? cursor : cursor - s.width();
        w->setGeometry(x, top + (kBarItemHeight - h) / 2, s.width(), h);
        cursor = fromLeft ? cursor + s.width() : cursor - s.width();
    };
    for (QWidget *w : m_leftButtons)
        place(w, true, left);
    for (const auto &w : m_customLeft)
        if (w)
            place(w, true, left);
    int right = width() - kSideMargin;
    for (QWidget *w : m_rightButtons)
        place(w, false, right);
    for (const auto &w : m_customRight)
        if (w)
            place(w, false, right);
    const int side = qMax(left, width() - right);
    if (m_titleView) {
        const QSize s = m_titleView->size();
        m_titleView->move((width() - s.width()) / 2, top + (kBarItemHeight - s.height()) / 2);
    }
    layoutTitle(side, left, right);
}

void NavigationBar::layoutTitle(int side, int left, int right)
{
    // Centred on the bar when it fits between the wider side's buttons; otherwise it takes
    // the room between the buttons, cut short with an ellipsis rather than clipped.
    const int top = PhoneScreen::kStatusBarHeight;
    const QFontMetrics metrics(m_title->font());
    // Taking the wider side off both ends keeps the area symmetric. With side 68 on a bar of 320
    // it is 320 - 2 * 72 = 176 wide; a title wider than that gets 312 - 68 - 8 = 236, starting at
    // x = 72.
    const int centred = qMax(0, width() - 2 * (side + kTitleGap));
    QRect area(side + kTitleGap, top, centred, kBarItemHeight);
    if (metrics.horizontalAdvance(m_fullTitle) > centred)
        area = QRect(left + kTitleGap, top, qMax(0, right - left - 2 * kTitleGap), kBarItemHeight);
    m_title->setGeometry(area);
    m_title->setText(metrics.elidedText(m_fullTitle, Qt::ElideRight, area.width()));
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Appearance &a = appearance();
    if (!a.backgroundImage.isNull())
        p.drawImage(rect(), a.backgroundImage);
    else
        p.fillRect(rect(), a.background);
}

void NavigationBar::resizeEvent(QResizeEvent *)
{
    layoutItems();
}

NavigationController::NavigationController(ViewController *root, QWidget *parent)
    : ViewController(parent)
{
    m_bar = new NavigationBar(this);
    m_bar->onBack = [this] { popViewController(true); };
    if (root)
        setViewControllers({root});
}

// A controller of 320 x 568 gives its screens 504 points from y = 64, or all 568 with the bar
// hidden.
QRect NavigationController::contentRect() const
{
    const int top = m_barHidden ? 0 : PhoneScreen::kNavigationBarHeight;
    return QRect(0, top, width(), qMax(0, height() - top));
}

void NavigationController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), PhoneScreen::kNavigationBarHeight);
    for (const auto &vc : m_stack)
        if (vc)
            vc->setGeometry(contentRect());
}

QList<ViewController *> NavigationController::appearingChildren() const
{
    if (ViewController *top = topViewController())
        return {top};
    return {};
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &vc : m_stack)
        if (vc)
            out << vc;
    return out;
}

ViewController *NavigationController::topViewController() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

void NavigationController::adopt(ViewController *controller)
{
    // A new parent hides a widget, so the screen stays out of sight until transition() shows it.
    // The geometry is set before loading, so the view is built at its real size.
    controller->setParent(this);
    controller->setParentViewController(this);
    controller->setGeometry(contentRect());
    controller->loadViewIfNeeded();
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    if (!controller || m_stack.contains(controller))
        return;
    ViewController *from = topViewController();
    adopt(controller);
    m_stack << controller;
    transition(from, controller, {}, animated);
}

ViewController *NavigationController::popViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return nullptr;
    ViewController *popped = stack.last();
    m_stack.removeLast();
    transition(popped, stack.at(stack.size() - 2), {popped}, animated);
    return popped;
}

void NavigationController::popToRootViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (!stack.isEmpty())
        popToViewController(stack.first(), animated);
}

void NavigationController::popToViewController(ViewController *controller, bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    const int index = stack.indexOf(controller);
    // A screen not in the stack, or already on top, changes nothing. For [A, B, C, D] and B, index
    // is 1: C and D are removed and [A, B] stays.
    if (index < 0 || index == stack.size() - 1)
        return;
    const QList<ViewController *> removed = stack.mid(index + 1);
    m_stack.clear();
    for (int i = 0; i <= index; ++i)
        m_stack << stack.at(i);
    transition(stack.last(), controller, removed, animated);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    const QList<ViewController *> old = viewControllers();
    ViewController *from = topViewController();
    m_stack.clear();
    for (ViewController *vc : controllers) {
        adopt(vc);
        m_stack << vc;
    }
    QList<ViewController *> removed;
    // Only screens missing from the new list are removed: going from [A, B] to [B, C] drops A and
    // keeps B.
    for (ViewController *vc : old)
        if (!controllers.contains(vc))
            removed << vc;
    transition(from, topViewController(), removed, animated);
}

// Appearance calls come in pairs around the swap: begin before the show and hide, end after. They
// are sent only while this controller itself has appeared, and live is read once so that each
// begin gets its end. animated is merely passed on to them; the swap here is immediate.
void NavigationController::transition(ViewController *from, ViewController *to, const QList<ViewController *> &removed, bool animated)
{
    const bool live = isAppeared();
    // Without this, an unchanged top screen would be hidden as the outgoing one right after being
    // shown.
    if (from == to)
        from = nullptr;
    if (live && from)
        from->beginAppearance(false, animated);
    if (live && to)
        to->beginAppearance(true, animated);
    if (to) {
        to->setGeometry(contentRect());
        to->show();
        to->raise();
    }
    if (from)
        from->hide();
    m_bar->raise();
    if (live && from)
        from->endAppearance(false, animated);
    if (live && to)
        to->endAppearance(true, animated);
    for (ViewController *vc : removed) {
        vc->hide();
        vc->setParentViewController(nullptr);
        // Deletion waits for the event loop: popViewController() still returns the screen, and the
        // pop may have been started from one of its own handlers.
        vc->deleteLater();
    }
    // Catches screens that setViewControllers() put beneath the top, which are neither from nor in
    // removed.
    for (const auto &vc : m_stack)
        if (vc && vc != to)
            vc->hide();
    // Only the top screen's signal is followed; without the disconnect, coming back to a screen
    // would connect it a second time and update the bar twice.
    QObject::disconnect(m_topConnection);
    if (to)
        m_topConnection = QObject::connect(to, &ViewController::navigationItemUpdated, this, [this] { updateBar(); });
    updateBar();
}

void NavigationController::updateBar()
{
    const QList<ViewController *> stack = viewControllers();
    ViewController *top = topViewController();
    if (!top)
        return;
    // The back button leads to the screen beneath, so its text comes from that screen's item, not
    // from the top's.
    const QString backTitle = stack.size() > 1 ? stack.at(stack.size() - 2)->navigationItem().backTitle : QString();
    m_bar->setItems(top->navigationItem(), top->title(), backTitle, stack.size() > 1);
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    for (const auto &vc : m_stack)
        if (vc)
            vc->setGeometry(contentRect());
}
