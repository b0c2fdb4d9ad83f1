/*
 * Stacks sections and rows at computed offsets and keeps cell widgets just for rows near the
 * viewport. computeLayout asks the data source and delegate for counts and heights and fills
 * m_sections; layoutVisible then compares those offsets with the scroll position, pools the cells
 * that have left and asks the data source for the missing ones, so changed data or sizes need
 * computeLayout first. Mouse events on watched widgets pass through eventFilter to pressAt, moveTo
 * and releaseAt, which tell taps, drags, left swipes and pulls apart. Refreshing and loading more
 * each keep a state that the same layout and gestures consult.
 */
#include "platform/widgets/TableView.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <utility>

#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr int kRefreshHeight = 50;
constexpr int kFooterHeight = 44;
constexpr int kDeleteWidth = 74;
constexpr int kEditIndent = 38;
constexpr int kIndexWidth = 16;
// Travel, as horizontal plus vertical distance, below which a press still counts as a tap.
constexpr int kTapSlop = 10;
constexpr int kSwipeDistance = 30;
constexpr int kPullDistance = 60;
// Cells are kept this far above and below the viewport, so a row has its cell before it scrolls
// into sight.
constexpr int kVisibleMargin = 100;

// Dynamic property that marks the widgets whose mouse events eventFilter handles; on a pooled cell
// it also tells that the filter is already installed.
const char *kWatched = "exhTableWatched";

// The letters of the section index; a press picks the letter under the pointer.
class IndexBar : public QWidget
{
public:
    IndexBar(QWidget *parent, std::function<void(int)> tapped)
        : QWidget(parent)
        , m_tapped(std::move(tapped))
    {
    }
    QStringList titles;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (titles.isEmpty())
            return;
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0, 122, 255));
        const double h = double(height()) / titles.size();
        for (int i = 0; i < titles.size(); ++i)
            p.drawText(QRectF(0, i * h, width(), h), Qt::AlignCenter, titles.at(i));
    }
    void mousePressEvent(QMouseEvent *e) override { pick(e->position().y()); }
    void mouseMoveEvent(QMouseEvent *e) override { pick(e->position().y()); }

private:
    void pick(double y)
    {
        if (titles.isEmpty() || height() <= 0)
            return;
        // Scales the position to a title: with 5 titles in a height of 80, y = 35 gives index 2.
        // The bounds are needed because a drag goes on sending moves after the pointer has left
        // the bar.
        const int i = qBound(0, int(y * titles.size() / height()), int(titles.size()) - 1);
        m_tapped(i);
    }
    std::function<void(int)> m_tapped;
};

QLabel *defaultSectionLabel(const QString &title, bool grouped, QWidget *parent)
{
    auto *label = plainLabel(parent, QStringLiteral("  ") + title);
    label->setStyleSheet(grouped ? QStringLiteral("color: #6d6d72; font-size: 13px; background: transparent;")
                                 : QStringLiteral("color: #333; font-size: 14px; font-weight: bold; background: #f7f7f7;"));
    label->setAlignment(Qt::AlignLeft | (grouped ? Qt::AlignBottom : Qt::AlignVCenter));
    return label;
}
} // namespace

TableView::TableView(Style style, QWidget *parent)
    : QScrollArea(parent)
    , m_style(style)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // computeLayout sizes the content itself; a resizable widget would be stretched to the
    // viewport and nothing would scroll.
    setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setProperty(kWatched, true);
    m_content->installEventFilter(this);
    setWidget(m_content);
    setBackgroundColor(style == Style::Grouped ? QColor(239, 239, 244) : Qt::white);
    // Wheel, drag and setContentOffset all move this scroll bar, so scrolled() hears of each
    // change in position from one place.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    // A child of the scroll area and not of m_content, so it stays in place while the rows move.
    m_indexBar = new IndexBar(this, [this](int i) { tapSectionIndex(i); });
    m_indexBar->setObjectName(QStringLiteral("sectionIndexBar"));
    m_indexBar->hide();
    // One button serves all rows; as a child of m_content it scrolls along with the row it belongs
    // to.
    m_deleteButton = new QPushButton(m_content);
    m_deleteButton->setStyleSheet(QStringLiteral("QPushButton { background: #ff3b30; color: white; border: none; font-size: 16px; }"));
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { confirmDelete(); });
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    // Only stored: the table keeps its present layout until something such as reloadData asks the
    // new source.
    m_dataSource = dataSource;
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
}

void TableView::setBackgroundColor(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    setPalette(p);
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
    m_content->setPalette(p);
    m_content->setAutoFillBackground(true);
}

void TableView::setSeparatorsHidden(bool hidden)
{
    m_separatorsHidden = hidden;
    for (auto &[ip, cell] : m_visible)
        cell->setSeparatorHidden(hidden);
}

int TableView::numberOfRows(int section) const
{
    // Answers from the last computed layout, not from the data source, and gives 0 for a section
    // outside it, so callers can use it as a bounds check.
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[section].rowY.size()) : 0;
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    auto it = m_reuse.find(identifier);
    if (it == m_reuse.end() || it->second.empty())
        return nullptr;
    // The cell leaves the pool here and comes back through recycle. Its selection and highlight
    // are cleared before prepareForReuse, so that hook starts from a plain state.
    TableViewCell *cell = it->second.back();
    it->second.pop_back();
    cell->setSelected(false);
    cell->setHighlighted(false);
    cell->prepareForReuse();
    return cell;
}

void TableView::recycle(const IndexPath &, TableViewCell *cell)
{
    // Hiding the focused widget would hand the focus on to the next row, and the scroll area
    // scrolls that one into view: cells would be laid out again while these are put away.
    if (QWidget *focused = QApplication::focusWidget(); focused && cell->isAncestorOf(focused))
        focused->clearFocus();
    cell->hide();
    // Without an identifier the cell could not be asked for again, so it is freed. deleteLater is
    // needed because a reload can start while one of the cell's own mouse events is still being
    // handled.
    if (cell->reuseIdentifier().isEmpty())
        cell->deleteLater();
    else
        m_reuse[cell->reuseIdentifier()].push_back(cell);
}

void TableView::clearSectionViews()
{
    for (auto &[s, v] : m_headerViews)
        if (v)
            v->deleteLater();
    for (auto &[s, v] : m_footerViews)
        if (v)
            v->deleteLater();
    m_headerViews.clear();
    m_footerViews.clear();
}

// Takes the map by value, so the loop is not disturbed when hiding a cell changes m_visible.
void TableView::recycleAll(std::map<IndexPath, TableViewCell *> cells)
{
    for (auto &[ip, cell] : cells)
        recycle(ip, cell);
}

void TableView::reloadData()
{
    // Taken out of m_visible first: hiding a cell may run code that lays the table out again.
    recycleAll(std::exchange(m_visible, {}));
    for (auto &[ip, b] : m_editControls)
        b->deleteLater();
    m_editControls.clear();
    clearSectionViews();
    m_deleteRow.reset();
    m_deleteButton->hide();
    // Must come before the selection check and layoutVisible, which both read the new m_sections.
    computeLayout();
    // The selection survives a reload by position: it is dropped when that row no longer exists,
    // otherwise it marks whatever row is there now.
    if (m_selected && (m_selected->section >= numberOfSections() || m_selected->row >= numberOfRows(m_selected->section)))
        m_selected.reset();
    // Read before layoutVisible, because the cells leave room at the right when there are index
    // titles.
    m_indexTitles = m_dataSource ? m_dataSource->sectionIndexTitles(this) : QStringList();
    static_cast<IndexBar *>(m_indexBar)->titles = m_indexTitles;
    layoutIndex();
    layoutVisible();
}

void TableView::deleteRows(const QList<IndexPath> &)
{
    // The paths are not used: the data source must already have its rows removed, since everything
    // is read from it again.
    reloadData();
}

void TableView::insertRows(const QList<IndexPath> &)
{
    reloadData();
}

// Walks down the table once with y as the running edge. In a plain table with a titled header,
// rows of 44 and no table header, the section header takes 0 to 22, two rows start at 22 and 66,
// and the section footer starts at 110. A delegate asked for a height meanwhile finds in
// m_sections only the sections already finished.
void TableView::computeLayout()
{
    m_sections.clear();
    const bool grouped = m_style == Style::Grouped;
    // During a refresh everything starts 50 lower, which opens the gap where the refresh header is
    // shown.
    int y = m_refreshing ? kRefreshHeight : 0;
    if (m_tableHeader) {
        m_tableHeader->setGeometry(0, y, viewport()->width(), m_tableHeader->height());
        y += m_tableHeader->height();
    }
    const int sections = m_dataSource ? qMax(0, m_dataSource->numberOfSections(this)) : 0;
    for (int s = 0; s < sections; ++s) {
        Section sec;
        const QString headerTitle = m_dataSource->titleForHeader(this, s);
        const QString footerTitle = m_dataSource->titleForFooter(this, s);
        // A delegate's height wins unless it is negative; then comes the table-wide height if one
        // is set, and last a default that depends on the style and on whether there is a title.
        // Footers follow the same order.
        double hh = m_delegate ? m_delegate->heightForHeader(this, s) : -1;
        if (hh < 0)
            hh = m_headerHeight >= 0 ? m_headerHeight : (!headerTitle.isEmpty() ? (grouped ? 38 : 22) : (grouped ? 18 : 0));
        double fh = m_delegate ? m_delegate->heightForFooter(this, s) : -1;
        if (fh < 0)
            fh = m_footerHeight >= 0 ? m_footerHeight : (!footerTitle.isEmpty() ? (grouped ? 38 : 22) : (grouped ? 18 : 0));
        sec.headerY = y;
        sec.headerH = qRound(hh);
        y += sec.headerH;
        const int rows = qMax(0, m_dataSource->numberOfRows(this, s));
        sec.rowY.reserve(rows);
        sec.rowH.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            double rh = m_delegate ? m_delegate->heightForRow(this, {s, r}) : -1;
            if (rh < 0)
                rh = m_rowHeight;
            sec.rowY.push_back(y);
            sec.rowH.push_back(qRound(rh));
            // Adds the rounded height, not rh, so each row starts exactly where the one before
            // ends: at 44.5 the rows are 45 high and 45 apart.
            y += sec.rowH.back();
        }
        // Also the bottom edge of the last row, which indexPathForRowAt uses as its limit.
        sec.footerY = y;
        sec.footerH = qRound(fh);
        y += sec.footerH;
        m_sections.push_back(std::move(sec));
    }
    if (m_tableFooter) {
        m_tableFooter->setGeometry(0, y, viewport()->width(), m_tableFooter->height());
        y += m_tableFooter->height();
    }
    if (m_loadMoreAction && !m_loadMoreHidden) {
        if (m_footerView) {
            m_footerView->setGeometry(0, y, viewport()->width(), kFooterHeight);
            m_footerView->show();
        }
        y += kFooterHeight;
    } else if (m_footerView) {
        m_footerView->hide();
    }
    // The true height, kept apart from the widget's, which is stretched below; footerReached and
    // scrolled need the end of the real content.
    m_contentHeight = y;
    // At least as high as the screen, so a drag on the empty part of a short list reaches it.
    m_content->resize(viewport()->width(), qMax(y, qMax(viewport()->height(), 1)));
    updateRefreshView();
}

QRect TableView::rectForRow(const IndexPath &ip) const
{
    // A path outside the current layout gives a null rectangle, which callers test with isNull to
    // learn whether the row exists.
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRows(ip.section))
        return {};
    const Section &s = m_sections[ip.section];
    return QRect(0, s.rowY[ip.row], m_content->width(), s.rowH[ip.row]);
}

QRect TableView::rectForHeader(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    return QRect(0, m_sections[section].headerY, m_content->width(), m_sections[section].headerH);
}

QRect TableView::rectForFooter(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    return QRect(0, m_sections[section].footerY, m_content->width(), m_sections[section].footerH);
}

std::optional<IndexPath> TableView::indexPathForRowAt(const QPoint &p) const
{
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section &sec = m_sections[s];
        if (sec.rowY.empty() || p.y() < sec.rowY.front() || p.y() >= sec.footerY)
            continue;
        // Finds the first row that starts below the point and steps back one. With rows at 22 and
        // 66, y = 65 gives row 0 and y = 66 gives row 1. The check above has ruled out points
        // before the first row, so the result is not negative.
        auto it = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), p.y());
        return IndexPath{s, int(it - sec.rowY.begin()) - 1};
    }
    return std::nullopt;
}

TableViewCell *TableView::cellForRow(const IndexPath &ip) const
{
    // Null also for an existing row that is too far from the viewport to have a cell.
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> out;
    // m_visible includes the rows in the margin around the viewport, so each is checked again
    // against the true edges.
    const int top = contentOffset(), bottom = top + viewport()->height();
    for (const auto &[ip, cell] : m_visible) {
        const QRect r = rectForRow(ip);
        if (r.bottom() >= top && r.top() < bottom)
            out << ip;
    }
    return out;
}

QWidget *TableView::headerViewForSection(int section) const
{
    auto it = m_headerViews.find(section);
    return it == m_headerViews.end() ? nullptr : it->second.data();
}

bool TableView::isEditable(const IndexPath &ip) const
{
    // The data source must allow editing, and a delegate, if there is one, must answer Delete. The
    // casts are there because both callbacks take a table that is not const.
    return m_dataSource && m_dataSource->canEditRow(const_cast<TableView *>(this), ip)
           && (!m_delegate || m_delegate->editingStyleForRow(const_cast<TableView *>(this), ip) == CellEditingStyle::Delete);
}

QWidget *TableView::makeSectionView(int section, bool header)
{
    // A view from the delegate comes first, then a label made from the title; with neither the
    // result is null.
    QWidget *view = m_delegate ? (header ? m_delegate->viewForHeader(this, section) : m_delegate->viewForFooter(this, section)) : nullptr;
    if (!view && m_dataSource) {
        const QString title = header ? m_dataSource->titleForHeader(this, section) : m_dataSource->titleForFooter(this, section);
        if (!title.isEmpty())
            view = defaultSectionLabel(title, m_style == Style::Grouped, nullptr);
    }
    if (view) {
        view->setParent(m_content);
        const QRect r = header ? rectForHeader(section) : rectForFooter(section);
        view->setGeometry(r);
        view->show();
    }
    return view;
}

void TableView::layoutVisible()
{
    // Putting cells away, making them or showing them can scroll or reload the table and lead back
    // here. The nested call is dropped, and the outer pass goes on with whatever m_sections then
    // holds.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int width = viewport()->width();
    // With an offset of 500 and a viewport 480 high, rows touching 400 to 1080 get cells.
    const int top = contentOffset() - kVisibleMargin;
    const int bottom = contentOffset() + viewport()->height() + kVisibleMargin;
    // Views made earlier are moved too, since heights above them may have changed since.
    for (auto &[sec, v] : m_headerViews)
        if (v)
            v->setGeometry(rectForHeader(sec));
    for (auto &[sec, v] : m_footerViews)
        if (v)
            v->setGeometry(rectForFooter(sec));
    // Rows in range first, so cells leaving it are queued before new ones are asked for.
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section &sec = m_sections[s];
        if (sec.footerY + sec.footerH < top || sec.headerY > bottom)
            continue;
        // A null result is stored as well, so a section without a view is not asked again on every
        // scroll, only after clearSectionViews.
        if (sec.headerH > 0 && sec.headerY + sec.headerH >= top && !m_headerViews.count(s))
            m_headerViews[s] = makeSectionView(s, true);
        if (sec.footerH > 0 && sec.footerY <= bottom && !m_footerViews.count(s))
            m_footerViews[s] = makeSectionView(s, false);
        for (int r = 0; r < int(sec.rowY.size()); ++r)
            if (sec.rowY[r] + sec.rowH[r] >= top && sec.rowY[r] <= bottom)
                wanted.push_back({s, r});
    }
    // Cells still in range move to keep, so what remains in m_visible is exactly what has left the
    // range and can be pooled.
    std::map<IndexPath, TableViewCell *> keep;
    for (const IndexPath &ip : wanted) {
        auto it = m_visible.find(ip);
        if (it != m_visible.end()) {
            keep[ip] = it->second;
            m_visible.erase(it);
        }
    }
    recycleAll(std::exchange(m_visible, {}));
    for (const IndexPath &ip : wanted) {
        // A reload run from a cell being put away may have shortened the table.
        if (ip.row >= numberOfRows(ip.section)) {
            // A section that is gone has 0 rows, so its rows end here too. Their cells are held by
            // keep alone by now and would stay on screen if they were not recycled.
            if (keep.count(ip))
                recycle(ip, keep[ip]);
            continue;
        }
        TableViewCell *cell = keep.count(ip) ? keep[ip] : nullptr;
        if (!cell && m_dataSource) {
            cell = m_dataSource->cellForRow(this, ip);
            if (!cell)
                cell = new TableViewCell;
            // New cells get their parent here, and reused ones already have it; setParent may hide
            // the widget, so show() follows once the geometry is set.
            cell->setParent(m_content);
            if (!cell->property(kWatched).toBool()) {
                cell->setProperty(kWatched, true);
                cell->installEventFilter(this);
            }
            cell->setSeparatorHidden(m_separatorsHidden);
            // The selection belongs to the row, not the cell, so it is applied again when a row
            // scrolls back and gets another cell.
            cell->setSelected(m_selected && *m_selected == ip);
        }
        if (!cell)
            continue;
        const Section &sec = m_sections[ip.section];
        // A swiped row slides left for its delete button; in editing mode the row stays
        // beside its delete control and only gives up its right end to the button.
        const bool confirming = m_deleteRow && *m_deleteRow == ip;
        const int shift = confirming && !m_editing ? -kDeleteWidth : 0;
        // The indent of 38 clears the round control, which spans 8 to 30 from the left edge.
        cell->setEditingIndent(m_editing && isEditable(ip) ? kEditIndent : 0);
        // Rows keep their ticks and text clear of the section index along the right edge.
        cell->setTrailingInset(confirming && m_editing ? kDeleteWidth : m_indexTitles.isEmpty() ? 0 : kIndexWidth);
        cell->setGeometry(shift, sec.rowY[ip.row], width, sec.rowH[ip.row]);
        cell->show();
        m_visible[ip] = cell;
    }

    // Editing controls for the editable rows on screen.
    for (auto &[ip, b] : m_editControls)
        b->deleteLater();
    // The controls are made anew in each pass. deleteLater lets one go while its own click is
    // still being delivered, as happens when showDeleteConfirmation runs this layout.
    m_editControls.clear();
    if (m_editing) {
        for (auto &[ip, cell] : m_visible) {
            if (!isEditable(ip))
                continue;
            auto *b = new QPushButton(QStringLiteral("−"), m_content);
            b->setObjectName(QStringLiteral("editingDeleteControl"));
            b->setStyleSheet(QStringLiteral("QPushButton { background: #ff3b30; color: white; border-radius: 11px; font-weight: bold; }"));
            const QRect r = rectForRow(ip);
            b->setGeometry(8, r.center().y() - 11, 22, 22);
            // A plain copy, because C++17 lambdas cannot capture a structured binding and the path
            // must outlive this loop step.
            const IndexPath row = ip;
            connect(b, &QPushButton::clicked, this, [this, row] { showDeleteConfirmation(row); });
            b->show();
            m_editControls[ip] = b;
        }
    }
    if (m_deleteRow) {
        const QRect r = rectForRow(*m_deleteRow);
        // QRect::right() is the last pixel inside, hence the + 1: in a width of 320 the button
        // starts at 246 and ends flush with the edge. It stays put while the row itself slides.
        m_deleteButton->setGeometry(r.right() + 1 - kDeleteWidth, r.top(), kDeleteWidth, r.height());
        m_deleteButton->raise();
    }
    m_inLayout = false;
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Row widths and the least content height come from the viewport, so the layout is computed
    // again before cells are placed.
    computeLayout();
    layoutIndex();
    layoutVisible();
}

void TableView::layoutIndex()
{
    m_indexBar->setVisible(!m_indexTitles.isEmpty());
    // Each title gets 16 pixels until the table's height is used up, and the bar is centred: 26
    // titles in 480 take 416, starting at 32.
    const int h = qMin(height(), int(m_indexTitles.size()) * 16);
    m_indexBar->setGeometry(width() - kIndexWidth, (height() - h) / 2, kIndexWidth, h);
    m_indexBar->raise();
    m_indexBar->update();
}

void TableView::tapSectionIndex(int index)
{
    if (index < 0 || index >= m_indexTitles.size() || !m_dataSource)
        return;
    // The data source chooses the section, as titles need not match sections one to one; an answer
    // outside the table leaves the position as it is.
    const int section = m_dataSource->sectionForSectionIndexTitle(this, m_indexTitles.at(index), index);
    if (section >= 0 && section < numberOfSections())
        setContentOffset(m_sections[section].headerY);
}

void TableView::setRowHeight(double height)
{
    // Takes effect at the next computeLayout, for rows to which the delegate gives no height.
    m_rowHeight = height;
}

void TableView::setTableHeaderView(QWidget *view)
{
    // The table takes the view over: it becomes a child of m_content and is deleted once another
    // view or null replaces it. computeLayout uses the height the view has at that moment, so it
    // should be sized before this call.
    if (m_tableHeader && m_tableHeader != view)
        m_tableHeader->deleteLater();
    m_tableHeader = view;
    if (view) {
        view->setParent(m_content);
        view->show();
    }
    computeLayout();
    layoutVisible();
}

void TableView::setTableFooterView(QWidget *view)
{
    if (m_tableFooter && m_tableFooter != view)
        m_tableFooter->deleteLater();
    m_tableFooter = view;
    if (view) {
        view->setParent(m_content);
        view->show();
    }
    computeLayout();
    layoutVisible();
}

void TableView::selectRow(const IndexPath &ip, bool)
{
    if (m_selected)
        if (TableViewCell *old = cellForRow(*m_selected))
            old->setSelected(false);
    // A row without a cell is only remembered; layoutVisible marks its cell when one is made. The
    // delegate is not told here, that is left to tapRow.
    m_selected = ip;
    if (TableViewCell *cell = cellForRow(ip))
        cell->setSelected(true);
}

void TableView::deselectRow(const IndexPath &ip, bool)
{
    if (TableViewCell *cell = cellForRow(ip))
        cell->setSelected(false);
    if (m_selected && *m_selected == ip)
        m_selected.reset();
}

void TableView::tapRow(const IndexPath &ip)
{
    if (!m_allowsSelection || rectForRow(ip).isNull())
        return;
    // While a delete button is open, a tap on a row only closes it and selects nothing.
    if (m_deleteRow) {
        hideDeleteConfirmation();
        return;
    }
    if (m_selected && !(*m_selected == ip)) {
        // A copy, because deselectRow resets m_selected and a reference into it would no longer be
        // valid for the delegate call.
        const IndexPath old = *m_selected;
        deselectRow(old);
        if (m_delegate)
            m_delegate->didDeselectRow(this, old);
    }
    selectRow(ip);
    // Reached for the row that was already selected too, so each tap is reported, after the
    // deselection of any other row.
    if (m_delegate)
        m_delegate->didSelectRow(this, ip);
}

int TableView::contentOffset() const
{
    return verticalScrollBar()->value();
}

void TableView::setContentOffset(int y)
{
    verticalScrollBar()->setValue(y);
    // The scroll bar signals only a real change and clamps y to its range, so cells are laid out
    // here for the case where the value stays the same.
    layoutVisible();
}

void TableView::scrollToRow(const IndexPath &ip)
{
    const QRect r = rectForRow(ip);
    if (!r.isNull())
        setContentOffset(r.top());
}

void TableView::setEditing(bool editing, bool)
{
    m_editing = editing;
    hideDeleteConfirmation();
    // Needed even after the call above, which returns without a layout when no delete button was
    // open.
    layoutVisible();
}

bool TableView::showDeleteConfirmation(const IndexPath &ip)
{
    if (!isEditable(ip) || rectForRow(ip).isNull())
        return false;
    // Replaces any row confirmed before; the layout below slides that one back, since its shift is
    // worked out anew.
    m_deleteRow = ip;
    m_deleteButton->setText(m_delegate ? m_delegate->titleForDeleteConfirmation(this, ip) : QStringLiteral("删除"));
    m_deleteButton->show();
    layoutVisible();
    return true;
}

void TableView::hideDeleteConfirmation()
{
    if (!m_deleteRow)
        return;
    m_deleteRow.reset();
    m_deleteButton->hide();
    layoutVisible();
}

void TableView::confirmDelete()
{
    if (!m_deleteRow)
        return;
    // Copied and cleared before the data source is called, which may reload the table. The table
    // removes nothing by itself: the row goes only when the source changes its data and reloads.
    const IndexPath ip = *m_deleteRow;
    m_deleteRow.reset();
    m_deleteButton->hide();
    if (m_dataSource)
        m_dataSource->commitEditingStyle(this, CellEditingStyle::Delete, ip);
    // Slides the row back if the data source did not reload.
    layoutVisible();
}

void TableView::scrolled()
{
    // Cells are brought up to date first, so the delegate and onScroll find those of the new
    // position.
    layoutVisible();
    if (m_delegate)
        m_delegate->didScroll(this);
    if (onScroll)
        onScroll();
    // An automatic footer starts when the user reaches the end of content that scrolls.
    if (m_loadMoreAutomatic && m_contentHeight > viewport()->height() && contentOffset() > 0 && footerReached())
        beginLoadingMore();
}

bool TableView::footerReached() const
{
    // True once half the footer is in view: with content of 1000 and a viewport of 480, from
    // offset 498. The Idle test keeps a running load from starting twice and stops further loads
    // after the last page.
    return m_loadMoreAction && !m_loadMoreHidden && m_loadState == LoadMoreState::Idle && !m_refreshing
           && contentOffset() + viewport()->height() >= m_contentHeight - kFooterHeight / 2;
}

void TableView::addRefreshHeader(std::function<void()> action)
{
    // A second call replaces the action and keeps the views made by the first.
    m_refreshAction = std::move(action);
    if (!m_refreshView) {
        m_refreshView = new QWidget(m_content);
        m_refreshSpinner = new ActivityIndicator(ActivityIndicator::Style::Gray, m_refreshView);
        m_refreshLabel = plainLabel(m_refreshView);
        m_refreshLabel->setAlignment(Qt::AlignCenter);
        m_refreshLabel->setStyleSheet(QStringLiteral("color: #8e8e93; font-size: 13px;"));
    }
    updateRefreshView();
}

void TableView::updateRefreshView()
{
    if (!m_refreshView)
        return;
    m_refreshView->setGeometry(0, 0, viewport()->width(), kRefreshHeight);
    m_refreshLabel->setGeometry(0, 0, viewport()->width(), kRefreshHeight);
    m_refreshSpinner->move(viewport()->width() / 2 - 70, (kRefreshHeight - 20) / 2);
    m_refreshLabel->setText(m_refreshing ? QStringLiteral("正在刷新...") : QStringLiteral("松开立即刷新"));
    // The header has its place in the layout only during a refresh; otherwise it would lie over
    // the first rows.
    m_refreshView->setVisible(m_refreshing);
    if (m_refreshing)
        m_refreshSpinner->startAnimating();
    else
        m_refreshSpinner->stopAnimating();
}

void TableView::beginRefreshing()
{
    if (!m_refreshAction || m_refreshing)
        return;
    // Set before computeLayout, which reads it to open the gap; scrolling to 0 then brings the
    // header into view.
    m_refreshing = true;
    computeLayout();
    setContentOffset(0);
    layoutVisible();
    // A hidden table shows the refreshing state at once but holds the action back until showEvent.
    if (isVisible())
        runRefreshAction();
    else
        m_refreshPending = true;
}

void TableView::beginRefreshingNow()
{
    if (!m_refreshAction || m_refreshing)
        return;
    beginRefreshing();
    // Still pending only when beginRefreshing held the action back, so a visible table does not
    // run it twice.
    if (m_refreshPending)
        runRefreshAction();
}

void TableView::runRefreshAction()
{
    m_refreshPending = false;
    // Runs a copy, so the function stays alive even if it calls addRefreshHeader and replaces
    // itself. The pending flag is already cleared, so a show event during the action does not
    // start it again.
    auto action = m_refreshAction;
    if (action)
        action();
}

void TableView::endRefreshing()
{
    if (!m_refreshing)
        return;
    // Until this is called no further refresh can start and footerReached stays false. An action
    // still waiting for the table to be shown is dropped.
    m_refreshing = false;
    m_refreshPending = false;
    computeLayout();
    layoutVisible();
}

void TableView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    computeLayout();
    layoutVisible();
    // Both flags are checked and the layout is done first, so the action finds the table at its
    // real size.
    if (m_refreshPending && m_refreshing)
        runRefreshAction();
}

void TableView::addLoadMoreFooter(std::function<void()> action, bool automatic)
{
    m_loadMoreAction = std::move(action);
    m_loadMoreAutomatic = automatic;
    if (!m_footerView) {
        m_footerView = new QWidget(m_content);
        // Watched like a cell, so that a tap on the footer reaches releaseAt.
        m_footerView->setProperty(kWatched, true);
        m_footerView->installEventFilter(this);
        m_footerSpinner = new ActivityIndicator(ActivityIndicator::Style::Gray, m_footerView);
        m_footerLabel = plainLabel(m_footerView);
        m_footerLabel->setAlignment(Qt::AlignCenter);
        m_footerLabel->setStyleSheet(QStringLiteral("color: #8e8e93; font-size: 13px;"));
    }
    computeLayout();
    updateFooterView();
}

void TableView::updateFooterView()
{
    if (!m_footerView)
        return;
    m_footerLabel->setGeometry(0, 0, viewport()->width(), kFooterHeight);
    m_footerSpinner->move(viewport()->width() / 2 - 80, (kFooterHeight - 20) / 2);
    switch (m_loadState) {
    case LoadMoreState::Idle:
        m_footerLabel->setText(QStringLiteral("点击或上拉加载更多"));
        m_footerSpinner->stopAnimating();
        break;
    case LoadMoreState::Loading:
        m_footerLabel->setText(QStringLiteral("正在加载更多的数据..."));
        m_footerSpinner->startAnimating();
        break;
    case LoadMoreState::NoMoreData:
        m_footerLabel->setText(QStringLiteral("已经全部加载完毕"));
        m_footerSpinner->stopAnimating();
        break;
    }
}

void TableView::beginLoadingMore()
{
    if (!m_loadMoreAction || m_loadState != LoadMoreState::Idle)
        return;
    // Changed before the action runs, so scrolling or layout caused by it cannot start a second
    // load, and an action that finishes at once can already call endLoadingMore.
    m_loadState = LoadMoreState::Loading;
    updateFooterView();
    auto action = m_loadMoreAction;
    action();
}

void TableView::endLoadingMore()
{
    // Leaves NoMoreData alone, so an action may call setNoMoreData(true) and then this without
    // reopening the footer.
    if (m_loadState != LoadMoreState::Loading)
        return;
    m_loadState = LoadMoreState::Idle;
    updateFooterView();
}

void TableView::setNoMoreData(bool noMore)
{
    // Passing false also ends a load in progress, since the state goes straight to Idle.
    m_loadState = noMore ? LoadMoreState::NoMoreData : LoadMoreState::Idle;
    updateFooterView();
}

void TableView::setLoadMoreFooterHidden(bool hidden)
{
    m_loadMoreHidden = hidden;
    // The content grows or shrinks by the footer's 44 pixels, which can also move the scroll
    // position.
    computeLayout();
    layoutVisible();
}

void TableView::wheelEvent(QWheelEvent *event)
{
    // Scrolling up past the top pulls the refresh header down.
    if (m_refreshAction && !m_refreshing && contentOffset() == 0 && event->angleDelta().y() > 0) {
        m_wheelPull += event->angleDelta().y();
        // A usual wheel notch reports 120, so three notches up at the top start a refresh. Any
        // wheel event that does not meet the conditions above sets the sum back to 0.
        if (m_wheelPull >= 360) {
            m_wheelPull = 0;
            beginRefreshing();
        }
        event->accept();
        return;
    }
    m_wheelPull = 0;
    QScrollArea::wheelEvent(event);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->property(kWatched).toBool())
        return QScrollArea::eventFilter(watched, event);
    auto *w = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // All positions are mapped to m_content, so a press counts the same on a cell, the footer
        // or the empty part. A control inside a cell that accepts the press itself keeps it.
        pressAt(w->mapTo(m_content, e->position().toPoint()));
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Without a press taken by pressAt there is nothing to measure from, and moveTo and
        // releaseAt read m_pressPoint unchecked.
        if (!m_pressPoint)
            return false;
        moveTo(w->mapTo(m_content, e->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressPoint)
            return false;
        releaseAt(w->mapTo(m_content, e->position().toPoint()));
        return true;
    }
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

void TableView::pressAt(const QPoint &p)
{
    m_pressPoint = p - QPoint(0, contentOffset()); // in viewport terms, stable while dragging
    m_pressOffset = contentOffset();
    m_pressRow = indexPathForRowAt(p);
    m_dragging = false;
    m_swiped = false;
    // No highlight while a delete button is open, because this tap will only close it.
    if (m_pressRow && m_allowsSelection && !m_deleteRow)
        if (TableViewCell *cell = cellForRow(*m_pressRow))
            cell->setHighlighted(true);
}

void TableView::moveTo(const QPoint &p)
{
    const QPoint now = p - QPoint(0, contentOffset());
    const QPoint delta = now - *m_pressPoint;
    // A move of 4 across and 5 down adds up to 9 and is still a tap. Once the limit is passed the
    // press stays a drag, even if the pointer comes back.
    if (!m_dragging && delta.manhattanLength() < kTapSlop)
        return;
    if (!m_dragging) {
        m_dragging = true;
        if (m_pressRow)
            if (TableViewCell *cell = cellForRow(*m_pressRow))
                cell->setHighlighted(false);
    }
    // 40 to the left and 10 down counts as a swipe, 40 left and 50 down as a scroll. m_swiped
    // limits this to once per press, and a row that is not editable is refused by
    // showDeleteConfirmation.
    if (!m_swiped && m_pressRow && -delta.x() >= kSwipeDistance && std::abs(delta.x()) > std::abs(delta.y())) {
        m_swiped = true;
        showDeleteConfirmation(*m_pressRow);
        return;
    }
    // The content follows the pointer from where the press began: pressed at offset 200 and moved
    // 30 up, it goes to 230. Mostly sideways moves do not scroll.
    if (std::abs(delta.y()) >= std::abs(delta.x()))
        verticalScrollBar()->setValue(m_pressOffset - delta.y());
}

void TableView::releaseAt(const QPoint &p)
{
    const QPoint now = p - QPoint(0, contentOffset());
    const QPoint delta = now - *m_pressPoint;
    // The press must have begun at the very top, so a long drag that merely ends there does not
    // refresh.
    const bool pulled = m_refreshAction && m_pressOffset == 0 && delta.y() >= kPullDistance && std::abs(delta.x()) < delta.y();
    // Pushed up past the end: a list shorter than the screen never scrolls there, so the
    // footer starts on the release, as it does once a longer list is scrolled to its end.
    const bool pushed = -delta.y() >= kPullDistance && std::abs(delta.x()) < -delta.y() && footerReached();
    if (m_pressRow)
        if (TableViewCell *cell = cellForRow(*m_pressRow))
            cell->setHighlighted(false);
    // Without a drag the footer is tried first, then an open delete button is closed, and only
    // then is a row tapped, which editing mode prevents. A swipe has set m_dragging, so its own
    // release does not close the button it opened.
    if (!m_dragging) {
        if (m_footerView && m_footerView->isVisible() && m_footerView->geometry().contains(p)) {
            beginLoadingMore();
        } else if (m_deleteRow) {
            hideDeleteConfirmation();
        } else if (m_pressRow && !m_editing) {
            tapRow(*m_pressRow);
        }
    } else if (pulled) {
        beginRefreshing();
    } else if (pushed) {
        beginLoadingMore();
    }
    // Cleared last, as the branches above still read the press; from here on eventFilter ignores
    // moves until the next press.
    m_pressPoint.reset();
    m_pressRow.reset();
    m_dragging = false;
}
