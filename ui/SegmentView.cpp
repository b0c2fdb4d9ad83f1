/*
 * Keeps a bar of titles and a sideways pager on the same page. A press on a title goes through
 * btnClick to setSelectedIndex, which scrolls the pager, runs the callback, slides the underline
 * and recolours the titles. A swipe goes the other way: the pager's event filter settles on a
 * page, and scrollViewDidEndDecelerating hands its index to the bar. setPageView links the two in
 * both directions through QPointers, so either may be destroyed first. A header with a plain
 * scroll area is also built here.
 */
#include "ui/SegmentView.h"

#include <QAbstractButton>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
constexpr int kTagBase = 10;

// A title without any button frame. m_buttons holds nothing but this type, which is what the
// static_casts in SegmentView rely on.
class SegmentButton : public QAbstractButton
{
public:
    explicit SegmentButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCheckable(false);
    }
    QColor normal = Qt::black;
    QColor selected = QColor::fromRgbF(0, 0.5, 0.9);
    // Set by setSelectedIndex; the button's own checked state is not used.
    bool isSelected = false;
    int tag = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f;
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(isSelected ? selected : normal);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};
} // namespace

SegmentView::SegmentView(QWidget *parent)
    : QWidget(parent)
{
}

// Rebuilds the bar from scratch and selects the first title, so a call also scrolls the linked
// pager and reports index 0 to the callback.
void SegmentView::setTitles(const QStringList &titles)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    delete m_underline;
    // placeUnderline tests this pointer, and setSelectedIndex below can reach it before the new
    // underline exists.
    m_underline = nullptr;
    m_titles = titles;
    // Computed here alone, so the bar needs its width before the titles are set. With 320 and four
    // titles it is 80, which puts button 2 at x = 160; an empty list avoids the division by zero.
    m_buttonWidth = titles.isEmpty() ? 0.0f : float(width()) / float(titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        auto *b = new SegmentButton(this);
        b->setText(titles.at(i));
        b->tag = kTagBase + i;
        b->setGeometry(buttonFrame(i).toRect());
        // Bound to pressed rather than clicked, so the page changes as the finger goes down.
        QObject::connect(b, &QAbstractButton::pressed, this, [this, b] { btnClick(b); });
        b->show();
        m_buttons << b;
    }
    setSelectedIndex(0);
    m_underline = new QWidget(this);
    m_underline->setAutoFillBackground(true);
    QPalette pal = m_underline->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0, 0.5, 0.9));
    m_underline->setPalette(pal);
    placeUnderline(0);
    m_underline->show();
}

void SegmentView::setTitleColor(const QColor &colour)
{
    m_titleColor = colour;
    for (auto *b : m_buttons) {
        static_cast<SegmentButton *>(b)->normal = colour;
        b->update();
    }
}

void SegmentView::setHighlightColor(const QColor &colour)
{
    m_highlightColor = colour;
    for (auto *b : m_buttons) {
        static_cast<SegmentButton *>(b)->selected = colour;
        b->update();
    }
    if (m_underline) {
        QPalette pal = m_underline->palette();
        pal.setColor(QPalette::Window, colour);
        m_underline->setPalette(pal);
    }
}

QAbstractButton *SegmentView::buttonWithTag(int tag) const
{
    for (auto *b : m_buttons)
        if (static_cast<SegmentButton *>(b)->tag == tag)
            return b;
    return nullptr;
}

void SegmentView::btnClick(QAbstractButton *button)
{
    const int index = static_cast<SegmentButton *>(button)->tag - kTagBase;
    // A press on the current title is dropped, so the callback does not run again; direct calls to
    // setSelectedIndex have no such filter.
    if (index != m_selectedIndex)
        setSelectedIndex(index);
}

QRectF SegmentView::buttonFrame(int index) const
{
    return QRectF(index * double(m_buttonWidth), 0, m_buttonWidth, height());
}

QRectF SegmentView::underlineFrame() const
{
    return QRectF(m_underlineX, height() - 2, m_buttonWidth, 2);
}

void SegmentView::placeUnderline(double x)
{
    m_underlineX = x;
    if (m_underline)
        m_underline->setGeometry(underlineFrame().toRect());
}

void SegmentView::setSelectedIndex(qint64 index)
{
    m_selectedIndex = index;
    // The target uses the bar's own width, so bar and pager must be equally wide for the page to
    // line up.
    if (m_pageView)
        m_pageView->setContentOffsetX(index * width(), true);
    if (m_segmentChanged)
        m_segmentChanged(index);
    // Starts from the last x placed, even in the middle of a slide, so a quick second choice
    // continues without a jump.
    const double from = m_underlineX, to = double(m_buttonWidth) * index;
    ViewAnimation::animate(this, "underline", 0, 100, ViewAnimation::Curve::EaseInOut,
                           [this, from, to](double t) { placeUnderline(from + (to - from) * t); });
    for (auto *b : m_buttons) {
        auto *sb = static_cast<SegmentButton *>(b);
        sb->isSelected = sb->tag == index + kTagBase;
        sb->update();
    }
}

void SegmentView::setPageView(ScrollPageView *pageView)
{
    m_pageView = pageView;
    if (pageView)
        pageView->setSegment(this);
}

void SegmentView::resizeEvent(QResizeEvent *)
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setGeometry(buttonFrame(i).toRect());
    placeUnderline(m_underlineX);
}

ScrollPageView::ScrollPageView(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is wider than the viewport and is sized by setPages; automatic resizing would
    // squeeze it back to one page.
    setWidgetResizable(false);
    m_content = new QWidget;
    setWidget(m_content);
    m_content->installEventFilter(this);
    QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        qDebug().noquote() << QStringLiteral("scrollView contentOffset = %1  %2").arg(contentOffsetX(), 0, 'f', 1).arg(0.0, 0, 'f', 1);
    });
}

// Lays the pages side by side, each as wide as the viewport. resizeEvent calls it again with the
// same list: installing a filter twice on one object does not double it, and show() is needed
// because setParent hides a widget.
void ScrollPageView::setPages(const QList<QWidget *> &pages)
{
    m_pages = pages;
    const float w = float(width());
    const int h = height();
    m_content->resize(qRound(w * pages.size()), qMax(h, 1));
    for (int i = 0; i < pages.size(); ++i) {
        pages.at(i)->setParent(m_content);
        pages.at(i)->setGeometry(qRound(w * i), 0, qRound(w), h);
        pages.at(i)->installEventFilter(this);
        pages.at(i)->show();
    }
}

// Stores any number but scrolls just for an existing page. With no pages yet, the stored index
// still decides where resizeEvent scrolls.
void ScrollPageView::setCurrentPage(qint64 page)
{
    m_currentPage = page;
    if (page >= 0 && page < m_pages.size())
        setContentOffsetX(m_pages.at(page)->x(), true);
}

double ScrollPageView::contentOffsetX() const
{
    return horizontalScrollBar()->value();
}

void ScrollPageView::setContentOffsetX(double x, bool animated)
{
    if (!animated) {
        // Without this, a running animation would overwrite the new position at its next step.
        ViewAnimation::cancel(this, "offset");
        horizontalScrollBar()->setValue(qRound(x));
        return;
    }
    const double from = contentOffsetX();
    ViewAnimation::animate(this, "offset", 0, 300, ViewAnimation::Curve::EaseOut,
                           [this, from, x](double t) { horizontalScrollBar()->setValue(qRound(from + (x - from) * t)); });
}

void ScrollPageView::scrollViewDidEndDecelerating()
{
    const qint64 w = qint64(width());
    // Whole division rounds down: at width 375, offset 750 is page 2 but 749 is page 1. The event
    // filter therefore puts the offset on a page boundary first.
    const qint64 page = w == 0 ? 0 : qint64(contentOffsetX()) / w;
    setCurrentPage(page);
    if (m_segment)
        m_segment->setSelectedIndex(page);
}

void ScrollPageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The page width has changed, so pages are laid out again before the offset is set, without
    // animation, to the current page's new start.
    setPages(m_pages);
    horizontalScrollBar()->setValue(int(m_currentPage * width()));
}

bool ScrollPageView::eventFilter(QObject *watched, QEvent *event)
{
    // A horizontal drag moves the pages; letting go settles on the nearer page.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        m_press = e->globalPosition();
        m_pressOffset = contentOffsetX();
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_press)
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        const QPointF d = e->globalPosition() - *m_press;
        // Ten pixels of slack, and more sideways than vertical movement, separate a swipe from a
        // tap or a vertical drag.
        if (std::abs(d.x()) > 10 && std::abs(d.x()) > std::abs(d.y()))
            horizontalScrollBar()->setValue(qRound(m_pressOffset - d.x()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_press)
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        const QPointF d = e->globalPosition() - *m_press;
        // Ends the drag; moves and releases without a new press are ignored above.
        m_press.reset();
        if (std::abs(d.x()) > 10 && std::abs(d.x()) > std::abs(d.y()) && width() > 0) {
            // Rounds to the nearer page: from offset 375 at width 375, a drag of 200 to the left
            // gives 575 / 375 = 1.53, so page 2. The bound stops at the first and last page.
            const int target = qBound(0, int(std::lround((m_pressOffset - d.x()) / width())), int(m_pages.size()) - 1);
            horizontalScrollBar()->setValue(target * width());
            scrollViewDidEndDecelerating();
            // Consumes the release so that a swipe does not also count as a click on the page.
            return true;
        }
        return false;
    }
    default:
        // QScrollArea filters its content's resize events to update the scroll bar ranges, so
        // other events must still reach it.
        return QScrollArea::eventFilter(watched, event);
    }
}

KIVCustomHeaderView::KIVCustomHeaderView(QWidget *parent)
    : QWidget(parent)
{
    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A 375 wide screen gives 168.75, rounded to 169. The size is set once and does not follow the
    // header.
    m_scrollView->setGeometry(0, 0, PhoneScreen::width(), qRound(PhoneScreen::width() * 0.45));
}
