/*
 * Shows one group's contacts as letter sections read from the local tables. Each appearance and
 * each removal callback goes through loadLocalData, which replaces m_sections and reloads the
 * table; the table callbacks then index straight into that list. A delete takes the row out of
 * m_sections first and sends the removal afterwards.
 */
#include "cards/KIVGroupDetailListViewController.h"

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/CardTables.h"
#include "cards/ContactRemoval.h"
#include "cards/KIVContactsCardTableViewCell.h"
#include "core/store/TableStore.h"
#include "platform/widgets/ScreenRegistry.h"

KIVGroupDetailListViewController::KIVGroupDetailListViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVGroupDetailListViewController::viewDidLoad()
{
    // The title is taken only here, so the opener must set groupName before the view loads.
    setTitle(groupName);
    CardStyle::fillBackground(this, Qt::white);
    m_tableView = CardStyle::makeTable(this, false, this, this);
}

void KIVGroupDetailListViewController::viewWillAppear(bool)
{
    loadLocalData();
}

void KIVGroupDetailListViewController::loadLocalData()
{
    bool ok = false;
    const int id = groupId.toInt(&ok);
    // An empty or non-numeric groupId leaves ok false and gives an empty list without querying the
    // tables.
    m_sections = ok ? ContactSections::sortDataArray(CardTables::members(TableStore::shared(), id)) : QList<ContactSection>{};
    if (m_tableView)
        m_tableView->reloadData();
}

TableViewCell *KIVGroupDetailListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<KIVContactsCardTableViewCell *>(
        table->dequeueReusableCell(QLatin1String(KIVContactsCardTableViewCell::kReuseIdentifier)));
    if (!cell)
        cell = new KIVContactsCardTableViewCell;
    cell->fillWithContact(m_sections.value(indexPath.section).contacts.value(indexPath.row));
    return cell;
}

QWidget *KIVGroupDetailListViewController::viewForHeader(TableView *, int section)
{
    return CardStyle::letterHeader(m_sections.value(section).title);
}

void KIVGroupDetailListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    const ContactsDetail contact = m_sections.value(indexPath.section).contacts.value(indexPath.row);
    ScreenRegistry::push(this, CardScreenNames::kContactCard,
                         {{QStringLiteral("operationFlag"), 0},
                          {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(contact)}});
}

void KIVGroupDetailListViewController::commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath)
{
    // The range checks come first because operator[] and takeAt below need valid indexes, unlike
    // value() in the callbacks that only read.
    if (style != CellEditingStyle::Delete || indexPath.section < 0 || indexPath.section >= m_sections.size()
        || indexPath.row < 0 || indexPath.row >= m_sections[indexPath.section].contacts.size())
        return;
    const ContactsDetail contact = m_sections[indexPath.section].contacts.takeAt(indexPath.row);
    // A section that loses its last contact goes too, so no letter header stays without rows. The
    // contact was moved out beforehand and outlives its section.
    if (m_sections[indexPath.section].contacts.isEmpty())
        m_sections.removeAt(indexPath.section);
    table->reloadData();
    QPointer<KIVGroupDetailListViewController> self(this);
    ContactRemoval::send(contact, [self] {
        if (self)
            self->loadLocalData();
    });
}
