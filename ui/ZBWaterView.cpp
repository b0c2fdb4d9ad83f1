/*
 * Lays out cells of differing heights in equal-width columns inside a scroll area and keeps
 * widgets only for those near the viewport. reloadData computes every position up front from the
 * data source's heights; waterScroll then compares these positions with the scroll offset,
 * recycles cells that left and asks for those that entered. Reaching the end of the content adds a
 * loading footer and asks the delegate for more, once until endLoadMore removes the footer.
 */
#include "ui/ZBWaterView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"

ZBFlowView::ZBFlowView(QWidget *parent)
    : QWidget(parent)
{
}

void ZBFlowView::mousePressEvent(QMouseEvent *event)
{
    // QWidget ignores a press by default; accepting it makes this cell the receiver of the
    // matching release.
    event->accept();
}

void ZBFlowView::mouseReleaseEvent(QMouseEvent *event)
{
    // A finger that slides off the cell before lifting does not count as a tap.
    if (rect().contains(event->position().toPoint()) && pressed)
        pressed(this);
}

ZBWaterView::ZBWaterView(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The bars are invisible, but the vertical one still holds the scroll offset that the layout
    // reads.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is sized by hand in reloadData, waterScroll and resizeEvent.
    setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    QPalette p = m_content->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_content->setPalette(p);
    setWidget(m_content);
    QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Cells are updated first, so the delegate sees the current visibleViews().
        waterScroll();
        if (m_delegate)
            m_delegate->phoneWaterViewDidScroll(this);
    });
}

void ZBWaterView::reloadData()
{
    for (ZBFlowView *v : m_visibleViews)
        v->deleteLater();
    m_visibleViews.clear();
    m_visibleByIndex.clear();
    // Pooled cells are still children of the body, so the pool is emptied before the body is
    // deleted; otherwise it would hold dangling pointers.
    for (auto &list : m_reuse)
        qDeleteAll(list);
    m_reuse.clear();
    delete m_body;
    // While the body is null, waterScroll returns at once, so a scroll signal raised by the
    // content resize below cannot touch a half-built layout.
    m_body = nullptr;
    endLoadMore();
    m_drawPoints.clear();
    m_heights.clear();
    m_columns.clear();
    if (!m_dataSource)
        return;
    m_info = m_dataSource->infoOfWaterView(this);
    const int n = qMax(0, m_info.numOfColumn);
    // With a screen width of 320, side margins of 10, a padding of 10 and two columns, each is
    // (320 - 20 - 10) / 2 = 145 wide, and they start at x = 10 and 165.
    m_columnWidth = n > 0 ? (PhoneScreen::width() - m_info.leftMargin - m_info.rightMargin - (n - 1) * m_info.horizonPadding) / n : 0;
    for (int j = 0; j < n; ++j)
        m_columns << QPointF(m_info.leftMargin + j * (m_columnWidth + m_info.horizonPadding), 0);
    const int count = n > 0 ? qMax(0, m_dataSource->numberOfFlowViewInWaterView(this)) : 0;
    double bottom = 0;
    for (int i = 0; i < count; ++i) {
        const double h = m_dataSource->heightOfFlowViewAtIndex(this, i);
        m_heights << h;
        int pick = 0;
        for (int j = 1; j < n; ++j)
            if (m_columns[j].y() < m_columns[pick].y())
                pick = j; // the leftmost of equal columns wins
        // The column's current end is the item's position. For two columns, padding 10 and heights
        // 100, 60 and 50, the items start at y = 0, 0 and 70; the columns end at 110 and 130, so
        // bottom is 130.
        m_drawPoints << m_columns[pick];
        m_columns[pick].ry() += m_info.veticalPadding + h;
        bottom = qMax(bottom, m_columns[pick].y());
    }
    m_contentHeight = int(std::ceil(bottom));
    // The body starts topMargin down; the content holds all of it.
    m_content->resize(width(), int(m_info.topMargin) + m_contentHeight);
    m_body = new QWidget(m_content);
    m_body->setGeometry(0, int(m_info.topMargin), width(), m_contentHeight + 100);
    m_body->show();
    waterScroll();
}

ZBFlowView *ZBWaterView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_reuse.find(identifier);
    if (identifier.isEmpty() || it == m_reuse.end() || it->isEmpty())
        return nullptr;
    // The cell leaves the pool here and is still hidden; drawView shows it once the data source
    // returns it.
    return it->takeLast();
}

ZBFlowView *ZBWaterView::drawView(int index)
{
    ZBFlowView *view = m_dataSource->flowViewAtIndex(this, index);
    // A missing cell is not recorded as visible, so the next waterScroll asks for it again.
    if (!view)
        return nullptr;
    view->setParent(m_body);
    view->pressed = [this](ZBFlowView *v) {
        if (m_delegate)
            m_delegate->didSelectAtIndex(this, v->index);
    };
    const QPointF p = m_drawPoints.at(index);
    view->setGeometry(QRectF(p.x(), p.y(), m_columnWidth, m_heights.at(index)).toRect());
    // Needed because both setParent and recycle leave the widget hidden.
    view->show();
    return view;
}

void ZBWaterView::recycle(ZBFlowView *view)
{
    view->hide();
    if (view->reuseIdentifier.isEmpty())
        view->deleteLater();
    else
        m_reuse[view->reuseIdentifier] << view;
}

void ZBWaterView::waterScroll()
{
    if (!m_body || !m_dataSource)
        return;
    // Converts the offset to the body's coordinates, in which the items are placed: offset 300
    // with a top margin of 20 gives 280, so an item ending at 270 has left.
    const double top = verticalScrollBar()->value() - m_info.topMargin;
    const double bottom = top + viewport()->height();
    // Views leave first, so their cells can be reused by the ones that enter.
    for (auto it = m_visibleByIndex.begin(); it != m_visibleByIndex.end();) {
        const int i = it.key();
        const double y = m_drawPoints.at(i).y();
        if (y + m_heights.at(i) < top || y > bottom) {
            m_visibleViews.removeOne(it.value());
            recycle(it.value());
            it = m_visibleByIndex.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < m_drawPoints.size(); ++i) {
        const double y = m_drawPoints.at(i).y();
        if (y + m_heights.at(i) < top || y > bottom || m_visibleByIndex.contains(i))
            continue;
        if (ZBFlowView *v = drawView(i))
            m_visibleByIndex.insert(i, v);
    }
    m_visibleViews = m_visibleByIndex.values();

    const int contentBottom = m_content->height();
    // The existing footer blocks a second request. Content shorter than the viewport meets the
    // condition without any scrolling.
    if (!m_isDataEnd && !m_footer && verticalScrollBar()->value() + viewport()->height() >= contentBottom - m_info.bottomMargin) {
        const int grown = contentBottom + 150;
        m_content->resize(width(), grown);
        m_footer = new QWidget(m_content);
        const int h = 40;
        m_footer->setGeometry(0, int(grown - m_info.bottomMargin - h), PhoneScreen::width(), h);
        auto *spinner = new ActivityIndicator(ActivityIndicator::Style::Gray, m_footer);
        spinner->setGeometry(PhoneScreen::width() / 2 - 60, 10, h - 20, h - 20);
        spinner->startAnimating();
        auto *label = plainLabel(m_footer, QStringLiteral("正在加载"));
        label->setGeometry(0, 0, PhoneScreen::width(), h);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #666; font-size: 15px; background: transparent;"));
        m_footer->show();
        // Told last, so that a delegate calling endLoadMore straight away finds the footer to
        // remove.
        if (m_delegate)
            m_delegate->needLoadMoreByWaterView(this);
    }
}

void ZBWaterView::endLoadMore()
{
    if (m_footer) {
        m_footer->deleteLater();
        // Cleared at once, which allows the next request; the added height stays until reloadData
        // sizes the content again.
        m_footer = nullptr;
    }
}

void ZBWaterView::setContentOffset(int y)
{
    verticalScrollBar()->setValue(y);
}

void ZBWaterView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_body) {
        // Only the widths follow; the columns were computed from the screen width and stay put. A
        // taller viewport may uncover more items, hence the waterScroll call.
        m_content->resize(width(), m_content->height());
        m_body->resize(width(), m_body->height());
        waterScroll();
    }
}
