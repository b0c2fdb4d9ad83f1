/*
 * Presents a list in lettered sections from which several rows can be ticked, and hands the ticked
 * objects to a delegate. On load the delegate supplies the objects, sortRecords spreads them over
 * the sections and the table draws them; doneAction maps the ticked index paths back to objects.
 * m_dataSource and m_sectionTitles run in parallel by section number. The delegate, the comparison
 * callbacks and defaultEditing are read during viewDidLoad, so they must be set before it.
 */
#include "imcontacts/IMChooseViewController.h"

#include <QLabel>

#include <algorithm>

#include "cards/ContactSections.h"
#include "imcontacts/IMChooseViewDelegate.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

IMChooseViewController::IMChooseViewController(QWidget *parent)
    : ViewController(parent)
{
    m_tableView = new TableView(TableView::Style::Plain, this);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setTableFooterView(new QWidget);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

IMChooseViewController::~IMChooseViewController()
{
    // The table is a child widget and is deleted by the base class, after this part of the object
    // has gone; detached, it cannot call back into it.
    m_tableView->setDataSource(nullptr);
    m_tableView->setDelegate(nullptr);
}

void IMChooseViewController::setDelegate(IMChooseViewDelegate *delegate, QObject *lifetime)
{
    m_delegate = delegate;
    m_delegateLifetime = lifetime;
}

IMChooseViewDelegate *IMChooseViewController::delegate() const
{
    // The delegate counts only while its lifetime object is set; one passed with a null lifetime
    // is treated as none.
    return m_delegateLifetime ? m_delegate : nullptr;
}

void IMChooseViewController::viewDidLoad()
{
    if (defaultEditing) {
        setRightBarButtonItem({StringTable::text(QStringLiteral("down")), {}, [this] { doneAction(); }, {}});
    }
    loadDataSource();
}

void IMChooseViewController::setTableMargins(int top, int bottom)
{
    // Kept because resizeEvent applies the same margins to the new size.
    m_tableTop = top;
    m_tableBottom = bottom;
    // The clamp covers margins larger than the screen: height 100 with margins 80 and 40 gives 0,
    // not -20.
    m_tableView->setGeometry(0, top, width(), qMax(0, height() - top - bottom));
}

void IMChooseViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    setTableMargins(m_tableTop, m_tableBottom);
}

QList<QVariantList> IMChooseViewController::sortRecords(const QVariantList &objects)
{
    m_sectionTitles = ContactSections::collationTitles();
    QList<QVariantList> sections(m_sectionTitles.size());
    // Without this callback no object can be assigned to a section, and all sections come back
    // empty.
    if (objectComparisonStringBlock) {
        for (const QVariant &object : objects) {
            const int section = sectionForString(objectComparisonStringBlock(object));
            // An object with an empty comparison string has section -1 and goes into the last
            // section.
            sections[section < 0 ? int(sections.size()) - 1 : section].append(object);
        }
    }
    if (comparisonObjectSelector) {
        // Being stable, the sort keeps the delegate's order for objects that compare equal. The
        // selector must be a strict "comes before", as the standard sort requires.
        for (QVariantList &section : sections)
            std::stable_sort(section.begin(), section.end(), comparisonObjectSelector);
    }
    return sections;
}

int IMChooseViewController::sectionForString(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    const QStringList &titles = ContactSections::collationTitles();
    const int section = int(titles.indexOf(ContactSections::letterFor(text.toUpper())));
    // A letter that has no title of its own also falls into the last section; only empty text is
    // reported as -1.
    return section < 0 ? int(titles.size()) - 1 : section;
}

void IMChooseViewController::loadDataSource()
{
    IMChooseViewDelegate *d = delegate();
    if (!d)
        return;
    const std::optional<QVariantList> objects = d->viewControllerLoadDataSource(this);
    // No value means the delegate has nothing to supply, and the table stays as it is.
    if (!objects)
        return;
    // Relies on m_dataSource being empty at this point: one list per title is appended, so section
    // i belongs to title i.
    m_dataSource += sortRecords(*objects);
    m_tableView->reloadData();
}

void IMChooseViewController::doneAction()
{
    if (IMChooseViewDelegate *d = delegate()) {
        QVariantList picked;
        // The objects go out in the order they were ticked, not in table order.
        for (const IndexPath &path : std::as_const(m_selectedIndexPaths))
            picked.append(m_dataSource.value(path.section).value(path.row));
        const std::optional<bool> close = d->viewControllerDidFinishSelectedSources(this, picked);
        // Only an explicit false keeps the screen open; true, no value or no delegate closes it.
        if (close && !*close)
            return;
    }
    popSelf(true);
}

void IMChooseViewController::popSelf(bool animated)
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(animated);
}

int IMChooseViewController::numberOfRows(TableView *, int section)
{
    // value() gives an empty list for a section out of range, hence 0 rows before anything is
    // loaded.
    return int(m_dataSource.value(section).size());
}

TableViewCell *IMChooseViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("Cell"));
    // Set in both cases, because a reused cell may still carry the checkmark of another row.
    cell->setAccessoryType(isPicked(indexPath) ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
    return cell;
}

QStringList IMChooseViewController::sectionIndexTitles(TableView *)
{
    if (showAllIndex)
        return m_sectionTitles;
    QStringList titles;
    for (int i = 0; i < m_dataSource.size(); ++i) {
        // Only sections with rows get an index entry, so positions in the index can differ from
        // section numbers.
        if (!m_dataSource[i].isEmpty())
            titles << m_sectionTitles.value(i);
    }
    return titles;
}

int IMChooseViewController::sectionForSectionIndexTitle(TableView *, const QString &title, int)
{
    // Searches by title and ignores the index position: with titles A, B, C and B empty, C is
    // entry 1 of the index but section 2.
    return int(m_sectionTitles.indexOf(title));
}

double IMChooseViewController::heightForHeader(TableView *, int section)
{
    // Must agree with viewForHeader: a section without a header view gets height 0, the others the
    // 22 of the label.
    return showAllIndex || !m_dataSource.value(section).isEmpty() ? 22 : 0;
}

QWidget *IMChooseViewController::viewForHeader(TableView *, int section)
{
    if (!showAllIndex && m_dataSource.value(section).isEmpty())
        return nullptr;
    auto *header = new QWidget;
    ImScreenStyle::fillBackground(header, QColor(247, 247, 247));
    auto *label = plainLabel(header, m_sectionTitles.value(section));
    label->setGeometry(10, 0, 100, 22);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return header;
}

void IMChooseViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // The table's own selection is dropped at once; the choice is kept in m_selectedIndexPaths and
    // shown as a checkmark.
    table->deselectRow(indexPath);
    if (isPicked(indexPath))
        unpick(indexPath);
    else
        pick(indexPath);
}

void IMChooseViewController::pick(const IndexPath &indexPath)
{
    markPicked(indexPath);
}

void IMChooseViewController::unpick(const IndexPath &indexPath)
{
    markUnpicked(indexPath);
}

void IMChooseViewController::markPicked(const IndexPath &indexPath)
{
    // Each path is held once, so an object is not handed to the delegate twice.
    if (!m_selectedIndexPaths.contains(indexPath))
        m_selectedIndexPaths.append(indexPath);
    // Updates a cell that exists now; a row without one gets its mark from isPicked when its cell
    // is made.
    if (TableViewCell *cell = m_tableView->cellForRow(indexPath))
        cell->setAccessoryType(TableViewCell::Accessory::Checkmark);
}

void IMChooseViewController::markUnpicked(const IndexPath &indexPath)
{
    // Unticking a row that is not in the list changes nothing.
    m_selectedIndexPaths.removeAll(indexPath);
    if (TableViewCell *cell = m_tableView->cellForRow(indexPath))
        cell->setAccessoryType(TableViewCell::Accessory::None);
}
