/*
 * Fills a table whose first two sections are fixed, one row for the received applications and one
 * row per group, and whose later sections are the model's letter sections. The table callbacks
 * read m_model and convert between the two numberings with an offset of 2. m_model and m_download
 * work on the same TableStore, so a merged download becomes visible through a plain reload.
 * Deleting a contact changes the model first and sends the removal afterwards.
 */
#include "cards/KIVContactsCardListViewController.h"

#include <QLabel>

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/ContactRemoval.h"
#include "cards/KIVContactsCardTableViewCell.h"
#include "core/store/TableStore.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"

KIVContactsCardListViewController::KIVContactsCardListViewController(QWidget *parent)
    : ViewController(parent)
    , m_model(TableStore::shared())
    , m_download(TableStore::shared())
{
}

KIVContactsCardListViewController::~KIVContactsCardListViewController() = default;

// Passes org_id on to the model without redrawing; the caller follows with loadLocalData when the
// table has to change.
void KIVContactsCardListViewController::setContactsEx(const ContactsEx &contactsEx)
{
    m_contactsEx = contactsEx;
    m_model.setOrgId(contactsEx.org_id);
}

void KIVContactsCardListViewController::viewDidLoad()
{
    setTitle(QStringLiteral("名片夹"));
    CardStyle::fillBackground(this, Qt::white);
    BarButtonItem manage;
    manage.title = QStringLiteral("管理分组");
    manage.action = [this] { manageGroups(); };
    setRightBarButtonItem(manage);
    m_tableView = CardStyle::makeTable(this, false, this, this);
}

// The local tables are drawn at once, so the list does not wait for the network. The QPointer
// turns null when the screen is destroyed, which lets a late answer be dropped.
void KIVContactsCardListViewController::viewWillAppear(bool)
{
    loadLocalData();
    QPointer<KIVContactsCardListViewController> self(this);
    m_download.getContactsEx([self](const ContactsDownload::Outcome &outcome) {
        if (!self)
            return;
        // The org_id goes in before the reload below, so that reload already works with it. An
        // answer that merged nothing leaves the table as drawn.
        if (outcome.contactsEx)
            self->setContactsEx(*outcome.contactsEx);
        if (outcome.merged)
            self->loadLocalData();
    });
}

void KIVContactsCardListViewController::loadLocalData()
{
    m_model.reload();
    // The table exists only after viewDidLoad; an earlier call just refreshes the model.
    if (m_tableView)
        m_tableView->reloadData();
}

void KIVContactsCardListViewController::manageGroups()
{
    auto *root = ScreenRegistry::make(CardScreenNames::kGroupManagement);
    presentViewController(new NavigationController(root), true);
}

int KIVContactsCardListViewController::numberOfSections(TableView *)
{
    // With three letter sections the table has 2 + 3 = 5 sections, and table section 4 is model
    // section 4 - 2 = 2.
    return 2 + int(m_model.sections().size());
}

int KIVContactsCardListViewController::numberOfRows(TableView *, int section)
{
    if (section == 0)
        return 1;
    if (section == 1)
        return int(m_model.groups().size());
    return int(m_model.sections().value(section - 2).contacts.size());
}

TableViewCell *KIVContactsCardListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section < 2) {
        // The two fixed sections share an identifier that differs from the contact cells' one,
        // which is what makes the static_cast further down valid.
        static const QString identifier = QStringLiteral("groupCell");
        TableViewCell *cell = table->dequeueReusableCell(identifier);
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        QFont bold;
        bold.setPixelSize(16);
        // A recycled cell may come from the other fixed section, so weight and text are set again
        // on every call.
        bold.setBold(indexPath.section == 0);
        cell->textLabel()->setTextFormat(Qt::PlainText);
        cell->textLabel()->setFont(bold);
        cell->textLabel()->setText(indexPath.section == 0 ? QStringLiteral("接收的申请")
                                                          : m_model.groups().value(indexPath.row).name);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    auto *cell = static_cast<KIVContactsCardTableViewCell *>(
        table->dequeueReusableCell(QLatin1String(KIVContactsCardTableViewCell::kReuseIdentifier)));
    if (!cell)
        cell = new KIVContactsCardTableViewCell;
    cell->fillWithContact(m_model.sections().value(indexPath.section - 2).contacts.value(indexPath.row));
    return cell;
}

QStringList KIVContactsCardListViewController::sectionIndexTitles(TableView *)
{
    // Only the letter sections get index titles, so title 0 belongs to table section 2;
    // sectionForSectionIndexTitle adds that 2 back.
    return ContactSections::titles(m_model.sections());
}

double KIVContactsCardListViewController::heightForHeader(TableView *, int section)
{
    return section == 0 ? 10 : section == 1 ? 30 : 22;
}

QWidget *KIVContactsCardListViewController::viewForHeader(TableView *, int section)
{
    if (section == 0)
        return nullptr;
    if (section == 1)
        return CardStyle::sectionHeader(QStringLiteral("  我的分组"), 0, PhoneScreen::width(), 30, 15);
    return CardStyle::letterHeader(m_model.sections().value(section - 2).title);
}

void KIVContactsCardListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.section == 0) {
        ScreenRegistry::push(this, CardScreenNames::kPendingApplications);
    } else if (indexPath.section == 1) {
        const ContactsGroupDetail group = m_model.groups().value(indexPath.row);
        ScreenRegistry::push(this, CardScreenNames::kGroupMembers,
                             {{QStringLiteral("groupId"), QString::number(group.lId)},
                              {QStringLiteral("groupName"), group.name}});
    } else {
        const ContactsDetail contact = m_model.sections().value(indexPath.section - 2).contacts.value(indexPath.row);
        ScreenRegistry::push(this, CardScreenNames::kContactCard,
                             {{QStringLiteral("operationFlag"), 0},
                              {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(contact)}});
    }
}

void KIVContactsCardListViewController::commitEditingStyle(TableView *table, CellEditingStyle style,
                                                          const IndexPath &indexPath)
{
    if (style != CellEditingStyle::Delete || indexPath.section < 2)
        return;
    // The contact leaves the model before the table reloads, so the row counts match what is
    // drawn. If the model returns none for that position, nothing is redrawn or sent.
    const std::optional<ContactsDetail> contact = m_model.takeContact(indexPath.section - 2, indexPath.row);
    if (!contact)
        return;
    table->reloadData();
    netRequestDelContacts(*contact);
}

// Sends the removal and rebuilds the list when ContactRemoval calls back, so the rows follow the
// local tables again rather than the early change made in commitEditingStyle.
void KIVContactsCardListViewController::netRequestDelContacts(const ContactsDetail &contact)
{
    QPointer<KIVContactsCardListViewController> self(this);
    ContactRemoval::send(contact, [self] {
        if (self)
            self->loadLocalData();
    });
}
