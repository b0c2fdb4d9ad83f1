/*
 * Loops n pictures by moving one strip of n + 2 page-wide views sideways. Scrolling goes through
 * setContentOffset, which clamps the offset, moves the strip and lets scrolled() pick the matching
 * dot. In the other direction, a tap on the dots or the host's timer selects a dot first, and
 * turnPage then derives the offset from it. Drags and swipes end in settleOn, which slides to a
 * page and then swaps a copy for the real picture.
 */
#include "exhibitions/PictureCarousel.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
constexpr int kDotSize = 7;
constexpr int kDotSpacing = 16;
constexpr int kTapSlop = 8;
} // namespace

PageDots::PageDots(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PageDots::setNumberOfPages(int count)
{
    m_count = std::max(0, count);
    // Pins the kept page to the new count: with page 4 selected, a new count of 3 leaves page 2.
    setCurrentPage(m_current);
    setVisible(m_count > 0);
    update();
}

// Does not call valueChanged. Otherwise a dot that follows a scroll would start a page turn in the
// middle of that scroll.
void PageDots::setCurrentPage(int page)
{
    m_current = m_count > 0 ? std::clamp(page, 0, m_count - 1) : 0;
    update();
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Centres the row: in a width of 100, three dots have their centres at (100 - 32) / 2 = 34,
    // then 50 and 66.
    const double left = (width() - (m_count - 1) * kDotSpacing) / 2.0;
    for (int i = 0; i < m_count; ++i) {
        p.setBrush(i == m_current ? QColor(Qt::red) : QColor(255, 255, 255, 77));
        p.drawEllipse(QPointF(left + i * kDotSpacing, height() / 2.0), kDotSize / 2.0, kDotSize / 2.0);
    }
}

void PageDots::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_count == 0)
        return;
    const double x = event->position().x();
    const int page = x < width() / 2.0 ? m_current - 1 : m_current + 1;
    if (page < 0 || page >= m_count)
        return;
    m_current = page;
    update();
    if (valueChanged)
        valueChanged();
}

PictureCarousel::PictureCarousel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_strip = new QWidget(this);
    m_dots = new PageDots(this);
    m_dots->valueChanged = [this] { turnPage(); };
    m_dots->setNumberOfPages(0);
}

ImageView *PictureCarousel::makeView(const QString &url, const QImage &placeholder)
{
    auto *view = new ImageView(m_strip);
    view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    view->setImageWithUrl(url, placeholder);
    view->show();
    return view;
}

void PictureCarousel::setPictures(const QStringList &urls, const QImage &placeholder)
{
    qDeleteAll(m_views);
    m_views.clear();
    m_urls = urls;
    const int n = int(urls.size());
    m_dots->setNumberOfPages(n);
    m_dots->setCurrentPage(0);
    if (n == 0) {
        m_offset = 0;
        layoutStrip();
        return;
    }
    // The copy of the last picture comes first, so real picture i sits on strip page i + 1. The
    // offset arithmetic in the other methods relies on this shift.
    m_views << makeView(urls.last(), placeholder);
    for (const QString &url : urls)
        m_views << makeView(url, placeholder);
    m_views << makeView(urls.first(), placeholder);
    layoutStrip();
    // Opens on strip page 1, the first real picture. Without a width yet the offset stays 0, and
    // resizeEvent later sets it from the selected dot.
    setContentOffset(pageWidth());
    m_dots->raise();
}

void PictureCarousel::layoutStrip()
{
    const int W = width();
    const int H = height();
    for (int i = 0; i < m_views.size(); ++i)
        m_views[i]->setGeometry(i * W, 0, W, H);
    m_strip->setGeometry(-m_offset, 0, std::max(W, W * int(m_views.size())), H);
    m_dots->setGeometry(W / 2 - 50, H - 20, 100, 18);
}

void PictureCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The offset is in pixels and goes stale when the width changes, so it is rebuilt from the
    // selected dot.
    const int page = pictureCount() > 0 ? m_dots->currentPage() + 1 : 0;
    m_offset = page * width();
    layoutStrip();
}

void PictureCarousel::setContentOffset(int x)
{
    const int maxOffset = std::max(0, pageWidth() * (int(m_views.size()) - 1));
    m_offset = std::clamp(x, 0, maxOffset);
    m_strip->move(-m_offset, 0);
    scrolled();
}

// The dot changes a fraction 1 / (n + 2) into a page. With n = 3 and W = 300 that is 60 pixels:
// offset 300 gives floor(240 / 300) = 0, and offset 360 gives 1.
void PictureCarousel::scrolled()
{
    const int n = pictureCount();
    const int W = pageWidth();
    if (n == 0 || W <= 0)
        return;
    // On the copies this gives -1 and n, which the dots pin to their ends.
    m_dots->setCurrentPage(int(std::floor((m_offset - double(W) / (n + 2)) / W)));
}

void PictureCarousel::endDecelerating()
{
    const int n = pictureCount();
    const int W = pageWidth();
    if (n == 0 || W <= 0)
        return;
    // The strip page, by the same rule as the dots. With n = 3 and W = 300, offset 0 gives k = 0
    // and jumps to 900, while offset 1200 gives k = 4 and jumps to 300. Both places show the same
    // picture, so the jump does not show.
    const int k = int(std::floor((m_offset - double(W) / (n + 2)) / W)) + 1;
    if (k == 0)
        setContentOffset(n * W);
    else if (k == n + 1)
        setContentOffset(W);
}

void PictureCarousel::runTimePage()
{
    const int n = pictureCount();
    if (n == 0)
        return;
    int next = m_dots->currentPage() + 1;
    if (next > n - 1)
        next = 0;
    // Has to come before turnPage, which takes its target from the dots.
    m_dots->setCurrentPage(next);
    turnPage();
}

void PictureCarousel::turnPage()
{
    if (pictureCount() == 0)
        return;
    setContentOffset((m_dots->currentPage() + 1) * pageWidth());
}

void PictureCarousel::swipe(int pages)
{
    if (pictureCount() == 0)
        return;
    const int W = pageWidth();
    settleOn((m_offset + W / 2) / W + pages);
}

void PictureCarousel::settleOn(int page)
{
    const int from = m_offset;
    // Clamped to the strip, so a slide goes no further than one of the copies.
    const int to = std::clamp(page, 0, int(m_views.size()) - 1) * pageWidth();
    ViewAnimation::animate(
        this, "swipe", 0, 250, ViewAnimation::Curve::EaseOut,
        [this, from, to](double t) { setContentOffset(int(from + (to - from) * t)); },
        [this](bool finished) {
            // Only a slide that ran to its end rests on a whole page; an interrupted one may stop
            // between two.
            if (finished)
                endDecelerating();
        });
}

void PictureCarousel::tapPicture(int index)
{
    if (index >= 0 && index < pictureCount() && onTap)
        onTap(index);
}

void PictureCarousel::mousePressEvent(QMouseEvent *event)
{
    // Stops a running slide before its offset is recorded, so that slide and drag do not both move
    // the strip.
    ViewAnimation::cancel(this, "swipe");
    m_pressX = int(event->position().x());
    m_pressOffset = m_offset;
    m_dragging = false;
}

void PictureCarousel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressX < 0 || pictureCount() == 0)
        return;
    const int dx = int(event->position().x()) - m_pressX;
    // Small movements count as a tap until the slop is passed once; after that the strip follows
    // every move, even back to the start.
    if (!m_dragging && std::abs(dx) < kTapSlop)
        return;
    m_dragging = true;
    setContentOffset(m_pressOffset - dx);
}

void PictureCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressX < 0)
        return;
    const int dx = int(event->position().x()) - m_pressX;
    m_pressX = -1;
    if (!m_dragging) {
        // Only the real pictures answer a tap; the copies are there for the loop.
        const int W = pageWidth();
        // Strip page under the finger, less one for the leading copy: with W = 300, offset 600 and
        // x = 120, 720 / 300 - 1 = 1. The copies give -1 and n, which tapPicture ignores.
        if (W > 0)
            tapPicture((m_offset + int(event->position().x())) / W - 1);
        return;
    }
    m_dragging = false;
    // One page at a time, back to where it started when the drag was short.
    const int W = pageWidth();
    const int startPage = W > 0 ? m_pressOffset / W : 0;
    // With W = 300 the limit is 60: a drag of -70 goes to the next page, one of 50 slides back.
    settleOn(std::abs(dx) > W / 5 ? startPage + (dx < 0 ? 1 : -1) : startPage);
}
