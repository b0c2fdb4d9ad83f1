/*
 * Shows a row of tabs, each opening a drop-down panel with an optional segment bar and one or two
 * lists filled by a data source. A tab tap loads that tab's remembered segment and left row into
 * the current indices, and the panel is then laid out and its tables reloaded from them. A row tap
 * stores the choice, tells the delegate and may retitle the tab and close the panel. The current
 * indices describe what is on view, while the two model lists remember choices per tab and per
 * segment until reloadData clears them.
 */
#include "ui/JEDropDownMenu.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "platform/widgets/ViewAnimation.h"

namespace {
const QColor kChosen(65, 147, 252);

QString tabStyle(bool open)
{
    return QStringLiteral("QPushButton { border: none; background: white; font-size: 13px; color: %1; }")
        .arg(open ? kChosen.name() : QStringLiteral("black"));
}

// The panel below the bar: a tap on its dimmed part closes the menu.
class PanelControl : public QWidget
{
public:
    PanelControl(QWidget *parent, std::function<void()> tapped)
        : QWidget(parent)
        , m_tapped(std::move(tapped))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 150));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_tapped(); }

private:
    std::function<void()> m_tapped;
};
} // namespace

JEDropDownMenu::JEDropDownMenu(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

JEDropDownMenu::~JEDropDownMenu()
{
    // The panel is a child of the menu's parent, not of the menu, so it would outlive the menu if
    // it were not deleted here.
    if (m_panel)
        m_panel->deleteLater();
}

JEIndexModel &JEDropDownMenu::selectModel(int t)
{
    // Entries are made on first use and seeded with zeros, so row 0 counts as chosen before any
    // tap. The index must not be negative, and the returned reference may become invalid when the
    // list next grows.
    while (m_selectArray.size() <= t)
        m_selectArray << JEIndexModel::tIndex(int(m_selectArray.size()), 0, 0, 0);
    return m_selectArray[t];
}

JEIndexModel &JEDropDownMenu::segModel(int t, int seg)
{
    while (m_segIndexArray.size() <= t)
        m_segIndexArray << QList<JEIndexModel>();
    auto &list = m_segIndexArray[t];
    // Each segment of a tab has its own entry, so switching segments brings back the rows chosen
    // there.
    while (list.size() <= seg)
        list << JEIndexModel::tIndex(t, int(list.size()), 0, 0);
    return list[seg];
}

void JEDropDownMenu::buildTabs()
{
    qDeleteAll(m_tabs);
    m_tabs.clear();
    const int n = m_dataSource ? m_dataSource->numberOfRowDropDownMenu(this) : 0;
    for (int i = 0; i < n; ++i) {
        auto *tab = new QPushButton(m_dataSource->titleAtIndex(this, i) + QStringLiteral(" ▾"), this);
        tab->setProperty("tag", 100 + i);
        tab->setStyleSheet(tabStyle(false));
        QObject::connect(tab, &QPushButton::clicked, this, [this, i] { titleCilck(i); });
        // With width 300 and three tabs, x is 0, 100 and 200 and the widths are 99, 99 and 100;
        // the missing pixel forms the divider.
        tab->setGeometry(i * width() / n, 0, width() / n - (i < n - 1 ? 1 : 0), height());
        tab->show();
        m_tabs << tab;
    }
}

void JEDropDownMenu::ensurePanel()
{
    // The panel is built once and needs a parent to live in, so without one the menu shows tabs
    // but cannot open.
    if (m_panel || !parentWidget())
        return;
    QWidget *host = parentWidget();
    m_panel = new PanelControl(host, [this] { dismiss(); });
    // For a menu at y 64 and 40 high in a host 600 high, the panel starts at 104 and is 496 high,
    // and the sheet takes the upper 330.
    m_panel->setGeometry(x(), y() + height(), width(), host->height() - y() - height());
    m_sheet = new QWidget(m_panel);
    m_sheet->setAutoFillBackground(true);
    QPalette p = m_sheet->palette();
    p.setColor(QPalette::Window, QColor(250, 250, 250));
    m_sheet->setPalette(p);
    m_sheet->setGeometry(0, 0, width(), m_panel->height() * 2 / 3);
    m_segBar = new QWidget(m_sheet);
    m_segBar->setGeometry(0, 0, width(), 40);
    m_left = new TableView(TableView::Style::Plain, m_sheet);
    m_right = new TableView(TableView::Style::Plain, m_sheet);
    for (TableView *t : {m_left, m_right}) {
        t->setDataSource(this);
        t->setDelegate(this);
    }
    m_panel->hide();
}

void JEDropDownMenu::reloadData()
{
    m_selectArray.clear();
    m_segIndexArray.clear();
    // The indices go back to zero before the tables reload, because the row callbacks read them.
    m_titleSelectIndex = m_leftSelectIndex = m_segmentedIndex = 0;
    buildTabs();
    ensurePanel();
    if (m_left) {
        m_left->reloadData();
        m_right->reloadData();
    }
    applyRules();
}

void JEDropDownMenu::setTitle(const QString &title, int index)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs.at(index)->setText(title + QStringLiteral(" ▾"));
}

QString JEDropDownMenu::titleAt(int index) const
{
    // The label is stored with a space and an arrow appended, two characters in all, so "City ▾"
    // comes back as "City".
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index)->text().chopped(2) : QString();
}

int JEDropDownMenu::leftIndexInTitleIndex(int titleIndex, int segmentedIndex)
{
    // If segment 2 is stored for a tab, asking about segment 0 gives -1, while asking about 2
    // gives its left row.
    if (selectModel(titleIndex).segmentedIndex != segmentedIndex)
        return -1;
    return segModel(titleIndex, segmentedIndex).leftIndex;
}

int JEDropDownMenu::segmentedIndexInTitleIndex(int titleIndex)
{
    return selectModel(titleIndex).segmentedIndex;
}

bool JEDropDownMenu::isOpen() const
{
    return m_panel && m_panel->isVisible();
}

bool JEDropDownMenu::segmentedControlShown() const
{
    // This reads the bar's own hidden flag, so it keeps the answer of the last layout even while
    // the panel is closed.
    return m_segBar && !m_segBar->isHidden();
}

bool JEDropDownMenu::rightListShown() const
{
    return m_right && !m_right->isHidden();
}

void JEDropDownMenu::restTab(int titleIndex)
{
    if (titleIndex >= 0 && titleIndex < m_tabs.size())
        m_tabs.at(titleIndex)->setStyleSheet(tabStyle(false));
}

void JEDropDownMenu::titleCilck(int t)
{
    ensurePanel();
    if (!m_panel)
        return;
    // The delegate hears of every tab tap that gets this far, including one that closes the menu,
    // and before the menu's own state changes.
    if (m_delegate)
        m_delegate->didSelecedTitleAtIndex(this, t);
    if (t < m_tabs.size())
        m_tabs.at(t)->setStyleSheet(tabStyle(true));
    m_segmentedIndex = selectModel(t).segmentedIndex;
    m_leftSelectIndex = segModel(t, m_segmentedIndex).leftIndex;
    if (!isOpen()) {
        m_titleSelectIndex = t;
        openPanel();
    } else if (t == m_titleSelectIndex) {
        // A second tap on the open tab closes the panel, and dismiss also undoes the open colour
        // set above.
        dismiss();
    } else {
        restTab(m_titleSelectIndex);
        // The tab index must be set before openPanel, which lays out the panel for it.
        m_titleSelectIndex = t;
        openPanel();
    }
}

void JEDropDownMenu::openPanel()
{
    m_panel->show();
    m_panel->raise();
    m_left->setContentOffset(0);
    m_right->setContentOffset(0);
    ViewLook::setAlpha(m_panel, 0);
    ViewLook::animateAlpha(m_panel, 200, 1);
    applyRules();
}

void JEDropDownMenu::applyRules()
{
    if (!m_sheet || !m_dataSource)
        return;
    const int t = m_titleSelectIndex;
    const int segs = m_dataSource->segmentedForTitleIndex(t);
    qDeleteAll(m_segments);
    m_segments.clear();
    int top = 0;
    if (segs > 1) {
        // At width 300 with three segments, the group is 200 wide and starts at 50, with buttons
        // 66 wide at 50, 116 and 183.
        const int w = width() * 2 / 3;
        for (int s = 0; s < segs; ++s) {
            auto *b = new QPushButton(m_dataSource->segmentedTitleIndex(t, s), m_segBar);
            b->setGeometry((width() - w) / 2 + s * w / segs, 5, w / segs, 30);
            b->setStyleSheet(QStringLiteral("QPushButton { border: 0.5px solid #d7d8d9; background: white; color: %1; }")
                                 .arg(s == m_segmentedIndex ? QStringLiteral("#2a8efd") : QStringLiteral("#b1b1b1")));
            QObject::connect(b, &QPushButton::clicked, this, [this, s] { segmentedClick(s); });
            b->show();
            m_segments << b;
        }
        m_segBar->show();
        top = 40;
    } else {
        m_segBar->hide();
    }
    // A true answer gives one full-width list, and a left row tap then completes the choice.
    const bool single = m_dataSource->multipleOptionsAtTitleIndex(t);
    const int h = m_sheet->height() - top;
    if (single) {
        m_right->hide();
        m_left->setGeometry(0, top, width(), h);
    } else {
        m_left->setGeometry(0, top, width() / 2 - 2, h);
        // At width 301 the left list ends at 148 and the right one starts at 150 with width 151,
        // taking the odd pixel.
        m_right->setGeometry(width() / 2, top, width() - width() / 2, h);
        m_right->show();
    }
    m_left->show();
    m_left->reloadData();
    m_right->reloadData();
}

void JEDropDownMenu::segmentedClick(int segment)
{
    selectModel(m_titleSelectIndex).segmentedIndex = segment;
    m_segmentedIndex = segment;
    m_leftSelectIndex = segModel(m_titleSelectIndex, segment).leftIndex;
    applyRules();
}

void JEDropDownMenu::chooseLeftRow(int row)
{
    const int t = m_titleSelectIndex, seg = m_segmentedIndex;
    m_leftSelectIndex = row;
    segModel(t, seg).leftIndex = row;
    const JEIndexModel address = JEIndexModel::tIndex(t, seg, row, 0);
    // A left row ends the choice when it is selectable by itself or there is no second list;
    // otherwise the title and the delegate wait for a right row.
    if (m_dataSource->leftRowIsSelectClick(address) || m_dataSource->multipleOptionsAtTitleIndex(t)) {
        selectModel(t).segmentedIndex = seg;
        if (m_delegate)
            m_delegate->didSelecedLeftRowAtIndex(this, address);
        setTitle(m_dataSource->leftTitleAtIndex(this, address), t);
        dismiss();
        m_left->reloadData();
    } else {
        m_right->show();
        m_left->reloadData(); // the chosen row's mark moves too
        m_right->reloadData();
    }
}

void JEDropDownMenu::chooseRightRow(int row)
{
    const int t = m_titleSelectIndex, seg = m_segmentedIndex;
    JEIndexModel &stored = segModel(t, seg);
    stored.leftIndex = m_leftSelectIndex;
    stored.rightIndex = row;
    const JEIndexModel address = JEIndexModel::tIndex(t, seg, m_leftSelectIndex, row);
    if (m_delegate)
        m_delegate->didSelecedRightRowAtIndex(this, address);
    // Having no title for the row leaves the tab's label as it was.
    if (const auto title = m_dataSource->rightTitleAtIndex(this, address))
        setTitle(*title, t);
    dismiss();
    m_right->reloadData();
}

void JEDropDownMenu::dismiss()
{
    if (!m_panel)
        return;
    restTab(m_titleSelectIndex);
    // Stopping a running fade keeps it from working on a panel that is already hidden. The stored
    // choices are untouched.
    ViewAnimation::cancel(m_panel, "alpha");
    m_panel->hide();
}

int JEDropDownMenu::numberOfRows(TableView *table, int)
{
    // With no data source there are no rows, which is why the cell and selection code can use it
    // unchecked.
    if (!m_dataSource)
        return 0;
    const JEIndexModel address = JEIndexModel::tIndex(m_titleSelectIndex, m_segmentedIndex, m_leftSelectIndex, 0);
    return table == m_left ? m_dataSource->leftRowNumAtIndex(this, address) : m_dataSource->rightRowNumAtIndex(this, address);
}

TableViewCell *JEDropDownMenu::cellForRow(TableView *table, const IndexPath &ip)
{
    const int t = m_titleSelectIndex, seg = m_segmentedIndex;
    // A new cell is made for every request, so no arrow or colour carries over from another row.
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("CellIdentifier"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    bool chosen = false;
    if (table == m_left) {
        const JEIndexModel address = JEIndexModel::tIndex(t, seg, ip.row, 0);
        cell->textLabel()->setText(m_dataSource->leftTitleAtIndex(this, address));
        // The arrow marks rows whose tap opens the right list, the exact opposite of the test in
        // chooseLeftRow; change both together.
        if (!m_dataSource->multipleOptionsAtTitleIndex(t) && !m_dataSource->leftRowIsSelectClick(address))
            cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        chosen = leftIndexInTitleIndex(t, seg) == ip.row;
    } else {
        const JEIndexModel address = JEIndexModel::tIndex(t, seg, m_leftSelectIndex, ip.row);
        cell->textLabel()->setText(m_dataSource->rightTitleAtIndex(this, address).value_or(QString()));
        const JEIndexModel &stored = segModel(t, seg);
        chosen = stored.rightIndex == ip.row && stored.leftIndex == m_leftSelectIndex;
    }
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    cell->textLabel()->setFont(f);
    cell->textLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(chosen ? kChosen.name() : QStringLiteral("#909090")));
    cell->setBackgroundColor(chosen ? QColor(250, 250, 250) : Qt::white);
    return cell;
}

void JEDropDownMenu::didSelectRow(TableView *table, const IndexPath &ip)
{
    // Both lists share this delegate, so the table pointer is what tells a left tap from a right
    // one.
    if (table == m_left)
        chooseLeftRow(ip.row);
    else
        chooseRightRow(ip.row);
}
