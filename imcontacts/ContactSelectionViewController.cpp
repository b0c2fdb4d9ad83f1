/*
 * Lets the user tick contacts in a sorted list or in a search and hands the chosen user names to a
 * delegate. loadDataSource reads the contacts into m_contactsSource, and table rows and search
 * rows both hold places in that list rather than contacts. The choice itself is
 * m_selectedContacts: pick, unpick and toggleSearchResult change it together with the ticks of the
 * main table, and refreshFooter then redraws the strip of chosen people. Blocked user names start
 * out chosen, cannot be unticked and are left out of the result.
 */
#include "imcontacts/ContactSelectionViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

#include "core/store/TableStore.h"
#include "core/util/RealtimeSearchUtil.h"
#include "core/util/AppConfig.h"
#include "core/util/ChineseToPinyin.h"
#include "core/util/RelativeUrl.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ChatProfileViews.h"
#include "imcontacts/IMChooseViewDelegate.h"
#include "imcontacts/IMRemarkImageView.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

namespace {

const int kFooterHeight = 50;
const int kSearchBarHeight = 44;
const int kStripHeight = 45;

// A contact may come without a business card; it then has an empty name instead of a null
// dereference.
QString cardName(const ContactsDetail &contact)
{
    return contact.usercard ? contact.usercard->name : QString();
}

QString avatarUrl(const ContactsDetail &contact)
{
    return contact.usercard ? RelativeUrl::resolve(AppConfig::baseUrl(), contact.usercard->avatar) : QString();
}

// The user name is the user id in decimal, so id 42 is "42". Blocked names must have this form to
// match, and the delegate receives it too.
QString usernameOf(const ContactsDetail &contact)
{
    return QString::number(contact.user_id);
}

} // namespace

ContactSelectionViewController::ContactSelectionViewController(const QStringList &blockSelectedUsernames,
                                                               QWidget *parent)
    : IMChooseViewController(parent)
    , m_blockSelectedUsernames(blockSelectedUsernames)
{
    // Objects are places in contactsSource.
    objectComparisonStringBlock = [this](const QVariant &object) {
        // value() returns a default contact for a place outside the list, which yields an empty
        // name.
        return cardName(m_contactsSource.value(object.toInt()));
    };
    // Orders by the pinyin of the card name, ignoring case. The strict "less than" matters for
    // sorting: two names with equal pinyin give false both ways round.
    comparisonObjectSelector = [this](const QVariant &a, const QVariant &b) {
        return ChineseToPinyin::pinyinFromChineseString(cardName(m_contactsSource.value(a.toInt())))
                   .compare(ChineseToPinyin::pinyinFromChineseString(cardName(m_contactsSource.value(b.toInt()))),
                            Qt::CaseInsensitive)
               < 0;
    };
}

ContactSelectionViewController::~ContactSelectionViewController() = default;

bool ContactSelectionViewController::isBlockUsername(const QString &username) const
{
    return !username.isEmpty() && m_blockSelectedUsernames.contains(username);
}

void ContactSelectionViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.chooseContact")));
    tableView()->setEditing(false);
    m_footer = new QWidget(this);
    m_footer->setAttribute(Qt::WA_StyledBackground);
    m_footer->setStyleSheet(QStringLiteral("background: rgba(207, 210, 213, 179);"));
    m_footerScroll = new QScrollArea(m_footer);
    m_footerScroll->setFrameShape(QFrame::NoFrame);
    m_footerScroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_footerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it. The
    // scroll area does not resize it by default, so the width set in refreshFooter decides how far
    // the strip can scroll.
    m_footerStrip = new QWidget;
    m_footerScroll->setWidget(m_footerStrip);
    m_doneButton = new QPushButton(m_footer);
    m_doneButton->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(10, 82, 104); color: white; font-size: 14px; border: none; }"));
    connect(m_doneButton, &QPushButton::clicked, this, [this] { doneAction(); });
    // layoutFooter uses the search bar as well as the footer, so setUpSearch has to come before
    // it.
    setUpSearch();
    setTableMargins(kSearchBarHeight, kFooterHeight);
    layoutFooter();
    refreshFooter();
    IMChooseViewController::viewDidLoad();
}

void ContactSelectionViewController::resizeEvent(QResizeEvent *event)
{
    IMChooseViewController::resizeEvent(event);
    layoutFooter();
}

void ContactSelectionViewController::layoutFooter()
{
    // A resize can arrive before viewDidLoad has made the widgets; m_footer stands for all of them
    // here.
    if (!m_footer)
        return;
    m_searchBar->setGeometry(0, 0, width(), kSearchBarHeight);
    m_footer->setGeometry(0, height() - kFooterHeight, width(), kFooterHeight);
    // The strip ends 10 pixels before the button: at a width of 400 it spans 10 to 310 and the
    // button 320 to 390.
    m_footerScroll->setGeometry(10, 0, width() - 100, kStripHeight);
    m_doneButton->setGeometry(width() - 80, 8, 70, 34);
}

void ContactSelectionViewController::loadDataSource()
{
    // The old rows are places in the old m_contactsSource, so they are cleared before that list is
    // replaced.
    mutableDataSource().clear();
    // Every contact with a business card, however many there are.
    m_contactsSource = TableStore::shared().search<ContactsDetail>();
    QVariantList listed;
    for (int i = 0; i < m_contactsSource.size(); ++i) {
        // Contacts left out here keep their place in m_contactsSource: if the second of three has
        // no card, the rows hold 0 and 2.
        if (m_contactsSource[i].usercard && m_contactsSource[i].user_id > 0)
            listed.append(i);
    }
    mutableDataSource() += sortRecords(listed);
    tableView()->reloadData();
    // Blocked people are chosen from the start, so they show a tick and a tile in the footer. A
    // blocked name without a row in the table is skipped.
    for (const QString &name : std::as_const(m_blockSelectedUsernames)) {
        const std::optional<IndexPath> path = indexPathOf(name);
        if (!path)
            continue;
        if (const ContactsDetail *contact = contactAt(*path)) {
            m_selectedContacts.append(*contact);
            markPicked(*path);
        }
    }
    refreshFooter();
}

// Turns a table position into the contact behind it, or null when the section, the row or the
// stored place is out of range. The pointer leads into m_contactsSource and must not be kept
// across a reload of that list.
const ContactsDetail *ContactSelectionViewController::contactAt(const IndexPath &indexPath) const
{
    const QVariant object = dataSource().value(indexPath.section).value(indexPath.row);
    if (!object.isValid())
        return nullptr;
    const int i = object.toInt();
    return i >= 0 && i < m_contactsSource.size() ? &m_contactsSource[i] : nullptr;
}

// Walks the sections and rows in order and returns the first match, so the cost grows with the
// number of listed contacts.
std::optional<IndexPath> ContactSelectionViewController::indexPathOf(const QString &username) const
{
    for (int s = 0; s < dataSource().size(); ++s) {
        for (int r = 0; r < dataSource()[s].size(); ++r) {
            const ContactsDetail *contact = contactAt({s, r});
            if (contact && usernameOf(*contact) == username)
                return IndexPath{s, r};
        }
    }
    return std::nullopt;
}

TableViewCell *ContactSelectionViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("ContactListCell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("ContactListCell"));
    const ContactsDetail *contact = contactAt(indexPath);
    // Set before the contact is looked at, so that a reused cell does not keep the picture of its
    // previous row.
    cell->imageView()->setImage(ChatProfileViews::userDefaultAvatar());
    if (contact)
        cell->imageView()->setImageWithUrl(avatarUrl(*contact), ChatProfileViews::userDefaultAvatar());
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(contact ? cardName(*contact) : QString());
    cell->setAccessoryType(isPicked(indexPath) ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
    return cell;
}

void ContactSelectionViewController::pick(const IndexPath &indexPath)
{
    const ContactsDetail *contact = contactAt(indexPath);
    if (!contact)
        return;
    markPicked(indexPath);
    // The contact may already be chosen, for instance through the search; a second entry would
    // show twice in the footer and be reported twice.
    if (!isSelected(*contact))
        m_selectedContacts.append(*contact);
    refreshFooter();
}

void ContactSelectionViewController::unpick(const IndexPath &indexPath)
{
    const ContactsDetail *contact = contactAt(indexPath);
    if (!contact)
        return;
    // A blocked contact stays chosen: its tick is set again and the selection is left alone.
    if (isBlockUsername(usernameOf(*contact))) {
        markPicked(indexPath);
        return;
    }
    markUnpicked(indexPath);
    // The selection holds copies, so entries are matched by user id. contact points into
    // m_contactsSource, not into the list being changed, and stays valid during the removal.
    m_selectedContacts.removeIf([&](const ContactsDetail &c) { return c.user_id == contact->user_id; });
    refreshFooter();
}

bool ContactSelectionViewController::isSelected(const ContactsDetail &contact) const
{
    return std::any_of(m_selectedContacts.cbegin(), m_selectedContacts.cend(),
                       [&](const ContactsDetail &c) { return c.user_id == contact.user_id; });
}

void ContactSelectionViewController::setUpSearch()
{
    m_searchBar = new IMSearchBar(this);
    m_searchBar->setPlaceholder(StringTable::text(QStringLiteral("search")));
    QPalette palette = m_searchBar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.747f, 0.756f, 0.751f));
    m_searchBar->setPalette(palette);
    m_searchBar->setAutoFillBackground(true);
    m_searchController = std::make_unique<IMSearchDisplayController>(m_searchBar, this);
    IMSearchDisplayController *results = m_searchController.get();
    if (TableView *table = results->searchResultsTableView())
        table->setSeparatorsHidden(true);
    results->setHeightForRowAtIndexPathCompletion([](TableView *, const IndexPath &) { return 50.0; });
    // Each search row carries under "i" the contact's place in m_contactsSource, which leads back
    // from a hit to the full contact.
    results->setCanEditRowAtIndexPath([this, results](TableView *, const IndexPath &path) {
        const int i = results->resultsSource().value(path.row).toMap().value(QStringLiteral("i")).toInt();
        return !isBlockUsername(usernameOf(m_contactsSource.value(i)));
    });
    results->setCellForRowAtIndexPathCompletion([this, results](TableView *table, const IndexPath &path) {
        auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("ContactListCell")));
        if (!cell)
            cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("ContactListCell"));
        const ContactsDetail contact =
            m_contactsSource.value(results->resultsSource().value(path.row).toMap().value(QStringLiteral("i")).toInt());
        cell->imageView()->setImage(ChatProfileViews::userDefaultAvatar());
        cell->imageView()->setImageWithUrl(avatarUrl(contact), ChatProfileViews::userDefaultAvatar());
        cell->textLabel()->setTextFormat(Qt::PlainText);
        cell->textLabel()->setText(cardName(contact));
        // Search rows take their tick from the selection, not from the main table's marks, so
        // contacts chosen in either place appear ticked here.
        cell->setAccessoryType(isSelected(contact) ? TableViewCell::Accessory::Checkmark
                                                   : TableViewCell::Accessory::None);
        return static_cast<TableViewCell *>(cell);
    });
    results->setDidSelectRowAtIndexPathCompletion([this](TableView *table, const IndexPath &path) {
        table->deselectRow(path, true);
        toggleSearchResult(path.row);
    });
    // The search reports through a callback that may outlive the screen. results belongs to the
    // screen, so it must not be used before self has been tested.
    QPointer<ContactSelectionViewController> self(this);
    m_searchBar->onTextChanged = [self, results](const QString &text) {
        if (!self)
            return;
        QVariantList rows;
        // The rows are built anew on each change of text, so the places they carry fit the current
        // m_contactsSource.
        for (int i = 0; i < self->m_contactsSource.size(); ++i)
            rows.append(QVariantMap{{QStringLiteral("i"), i}, {QStringLiteral("name"), cardName(self->m_contactsSource[i])}});
        RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
            rows, text, QStringLiteral("name"), [self, results](const QVariantList &found) {
                if (!self)
                    return;
                results->setResultsSource(found);
                if (TableView *table = results->searchResultsTableView())
                    table->reloadData();
            });
    };
    m_searchBar->onSearchButtonClicked = [this] { m_searchBar->textField()->clearFocus(); };
    m_searchBar->onBeginEditing = [this, results] {
        m_searchBar->setShowsCancelButton(true);
        m_searchBar->setCancelButtonTitle(StringTable::text(QStringLiteral("ok")));
        results->setActive(true);
    };
    // Leaving the search keeps what was ticked in it, since nothing here touches
    // m_selectedContacts; the button is labelled "ok" accordingly. The running search is stopped
    // as well as the text cleared.
    m_searchBar->onCancelButtonClicked = [this, results] {
        m_searchBar->setText(QString());
        RealtimeSearchUtil::currentUtil().realtimeSearchStop();
        m_searchBar->textField()->clearFocus();
        m_searchBar->setShowsCancelButton(false);
        results->setActive(false);
    };
}

void ContactSelectionViewController::toggleSearchResult(int row)
{
    const QVariant index = m_searchController->resultsSource().value(row).toMap().value(QStringLiteral("i"));
    // An invalid QVariant converts to 0, which is the place of the first contact, so a missing row
    // has to be stopped before the conversion.
    if (!index.isValid())
        return;
    const ContactsDetail contact = m_contactsSource.value(index.toInt());
    const QString username = usernameOf(contact);
    // Empty for a contact that loadDataSource left out of the table; then the selection changes
    // without a tick in the main list.
    const std::optional<IndexPath> mainRow = indexPathOf(username);
    if (!isSelected(contact)) {
        if (mainRow)
            markPicked(*mainRow);
        m_selectedContacts.append(contact);
    } else if (!isBlockUsername(username)) {
        if (mainRow)
            markUnpicked(*mainRow);
        m_selectedContacts.removeIf([&](const ContactsDetail &c) { return c.user_id == contact.user_id; });
    } else {
        return;
    }
    refreshFooter();
    // The search cells read isSelected when they are built, so the new tick shows after a reload.
    if (TableView *table = m_searchController->searchResultsTableView())
        table->reloadData();
}

void ContactSelectionViewController::refreshFooter()
{
    // The strip does not exist before viewDidLoad.
    if (!m_footerStrip)
        return;
    // Direct children only: deleting a tile also deletes the widgets inside it, and a recursive
    // search would list those too and delete them twice.
    qDeleteAll(m_footerStrip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    const int h = kStripHeight;
    // One square per person, at least 1 pixel wide when nobody is chosen. Three people give a
    // strip 135 wide with tiles at 0, 45 and 90.
    m_footerStrip->resize(qMax(1, h * int(m_selectedContacts.size())), h);
    for (int i = 0; i < m_selectedContacts.size(); ++i) {
        auto *tile = new IMRemarkImageView(QRect(h * i, 0, h, h), m_footerStrip);
        tile->imageView()->setImage(ChatProfileViews::userDefaultAvatar());
        tile->imageView()->setImageWithUrl(avatarUrl(m_selectedContacts[i]), ChatProfileViews::userDefaultAvatar());
        tile->setName(usernameOf(m_selectedContacts[i]));
        tile->setRemark(cardName(m_selectedContacts[i]));
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
    }
    // The count covers the whole selection, blocked people included: with 2 blocked and 3 newly
    // picked it is 5, while doneAction passes on 3 names.
    m_doneButton->setText(m_selectedContacts.isEmpty()
                              ? StringTable::text(QStringLiteral("ok"))
                              : StringTable::text(QStringLiteral("doneWithCount")).arg(m_selectedContacts.size()));
}

void ContactSelectionViewController::doneAction()
{
    if (IMChooseViewDelegate *d = delegate()) {
        QVariantList usernames;
        for (const ContactsDetail &contact : std::as_const(m_selectedContacts)) {
            // Blocked people were given to the screen as already chosen, so the delegate hears of
            // the newly picked ones alone. The list may be empty.
            if (!isBlockUsername(usernameOf(contact)))
                usernames.append(usernameOf(contact));
        }
        const std::optional<bool> close = d->viewControllerDidFinishSelectedSources(this, usernames);
        // The screen stays open when the delegate answers false. True, no answer, or no delegate
        // at all closes it.
        if (close && !*close)
            return;
    }
    popSelf(false);
}
