/*
 * Lets the user tick the groups of one contact and sends the result as a single text of group ids.
 * m_groups and m_ticks run in parallel, entry i of both describing row i, so they have to change
 * together. loadLocalData fills them from the local store, taps change only m_ticks, and
 * finishClicked turns the ticks back into text and sends it. A newly added group takes another
 * path: groupAdded stores it and the contact's longer text at once.
 */
#include "cards/KIVUserDetailGroupManagementViewController.h"

#include <QLabel>
#include <QPushButton>

#include "cards/CardStyle.h"
#include "cards/CardTables.h"
#include "cards/MoveContacts.h"
#include "cards/NewGroupAlert.h"
#include "cards/GroupIds.h"
#include "core/store/TableStore.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/SmallViews.h"

KIVUserDetailGroupManagementViewController::KIVUserDetailGroupManagementViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVUserDetailGroupManagementViewController::viewDidLoad()
{
    setTitle(QStringLiteral("名片分组"));
    CardStyle::fillBackground(this, Qt::white);
    BarButtonItem done;
    done.title = QStringLiteral("完成");
    done.action = [this] { finishClicked(); };
    setRightBarButtonItem(done);
    m_tableView = CardStyle::makeTable(this, true, this, this);
}

// Runs at each appearance, not just once, so the list follows the store; ticks not yet sent are
// replaced by the stored state.
void KIVUserDetailGroupManagementViewController::viewWillAppear(bool)
{
    loadLocalData();
}

void KIVUserDetailGroupManagementViewController::loadLocalData()
{
    TableStore &store = TableStore::shared();
    // A cdId without a stored contact gives an empty record, so no earlier contact stays behind.
    m_contact = CardTables::contact(store, cdId).value_or(ContactsDetail{});
    m_groups = CardTables::groups(store);
    m_ticks.clear();
    for (const ContactsGroupDetail &g : std::as_const(m_groups))
        m_ticks << GroupIds::contains(m_contact.group_ids, g.lId);
    if (m_tableView)
        m_tableView->reloadData();
}

QString KIVUserDetailGroupManagementViewController::groupIdsText() const
{
    QList<int> ticked;
    QList<int> listed;
    for (int i = 0; i < m_groups.size(); ++i) {
        listed << m_groups[i].lId;
        if (m_ticks.value(i))
            ticked << m_groups[i].lId;
    }
    // The listed ids let an unticked group be told from one this screen doesn't show. With 7 and 8
    // listed, only 7 ticked, and 4 and 8 in the old text, 8 goes, 7 comes and 4 stays.
    return GroupIds::assigned(ticked, listed, m_contact.group_ids);
}

TableViewCell *KIVUserDetailGroupManagementViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    static const QString identifier = QStringLiteral("checkCell");
    // The cast gives nullptr both when there is no cell to reuse and when it is of another type. A
    // reused cell still carries its former row, so text and tick are set again each time.
    auto *cell = dynamic_cast<KIVCheckTableViewCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KIVCheckTableViewCell(TableViewCell::Style::Default, identifier);
    QFont font;
    font.setPixelSize(16);
    // A group name is free text; without this a name that looks like markup would be rendered as
    // rich text.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setFont(font);
    cell->textLabel()->setText(m_groups.value(indexPath.row).name);
    cell->setChecked(m_ticks.value(indexPath.row));
    return cell;
}

QWidget *KIVUserDetailGroupManagementViewController::viewForHeader(TableView *, int)
{
    return CardStyle::addRowHeader(QStringLiteral("添加到新分组"), 15, [this] { addGroupClicked(); });
}

void KIVUserDetailGroupManagementViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.row >= 0 && indexPath.row < m_ticks.size()) {
        m_ticks[indexPath.row] = !m_ticks[indexPath.row];
        // Only a cell on screen is updated, without a reload. A row without a cell gets its tick
        // from m_ticks when cellForRow builds it.
        if (auto *cell = dynamic_cast<KIVCheckTableViewCell *>(table->cellForRow(indexPath)))
            cell->setChecked(m_ticks[indexPath.row]);
    }
    table->deselectRow(indexPath, true);
}

void KIVUserDetailGroupManagementViewController::addGroupClicked()
{
    QPointer<KIVUserDetailGroupManagementViewController> self(this);
    NewGroupAlert::ask(
        QStringLiteral("添加到新分组"),
        [self] {
            if (self && self->m_tableView)
                self->m_tableView->reloadData();
        },
        [self](const ContactsGroupDetail &group) {
            if (self)
                self->groupAdded(group);
        });
}

void KIVUserDetailGroupManagementViewController::groupAdded(const ContactsGroupDetail &group)
{
    TableStore &store = TableStore::shared();
    // A group marked as deleted or already in the store is not inserted, so no second row arises.
    if (group.del != 1 && !store.exists(group))
        store.insert(group);
    // The longer text goes to the store without waiting for finishClicked, so a later
    // loadLocalData finds the new group ticked.
    m_contact.group_ids = GroupIds::appended(m_contact.group_ids, group.lId);
    CardTables::storeGroupIds(store, m_contact.lId, m_contact.group_ids);
    m_groups << group;
    m_ticks << true;
    if (m_tableView)
        m_tableView->reloadData();
}

void KIVUserDetailGroupManagementViewController::finishClicked()
{
    // Taken once and captured, so what is recorded afterwards is the text that was sent, even if
    // ticks change while the request runs.
    const QString text = groupIdsText();
    QPointer<KIVUserDetailGroupManagementViewController> self(this);
    MoveContacts::send(m_contact.lId, text, [self, text] {
        if (!self)
            return;
        self->m_contact.group_ids = text;
        if (self->m_tableView)
            self->m_tableView->reloadData();
        // Popping comes last because it may destroy this screen; nothing after it touches self.
        if (NavigationController *nav = self->navigationController())
            nav->popViewController(true);
    });
}
