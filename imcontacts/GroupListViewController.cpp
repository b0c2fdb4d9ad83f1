/*
 * Shows the client's groups as table rows and opens the chat of the one chosen, from a row or from
 * a search result. Rows, search and taps read the same m_dataSource, which is replaced whole: by
 * the client's list on load and after a listener call, or by the fetched list after a refresh.
 * viewDidLoad sets up the table, the search and the listener registration.
 */
#include "imcontacts/GroupListViewController.h"

#include <QLabel>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ImListSearch.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

namespace {

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

QString rowText(const ImGroup &group)
{
    // A group without a subject shows its id, so a row is not left blank.
    return group.subject.isEmpty() ? group.groupId : group.subject;
}

} // namespace

GroupListViewController::GroupListViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

GroupListViewController::~GroupListViewController()
{
    // The manager was handed this raw pointer in viewDidLoad, so it has to be taken back before
    // the object goes.
    chat().removeListener(this);
}

void GroupListViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.group")));
    // Removing first keeps the screen registered once should viewDidLoad run again.
    chat().removeListener(this);
    chat().addListener(this);
    makeTable();
    tableView()->setSeparatorsHidden(true);
    // The callbacks below can outlive the screen; the QPointer turns null when it is destroyed,
    // which a captured "this" would not.
    QPointer<GroupListViewController> self(this);
    m_searchController = ImListSearch::install(
        this, tableView(),
        [self] { return self ? ImListSearch::rowsOf(self->m_dataSource) : QVariantList(); },
        QStringLiteral("icon_contacts_group"),
        [self](const QString &id, const QString &) {
            if (!self)
                return;
            // A search result brings back only an id. It is looked up in the current list, so a
            // group that has left the list meanwhile opens nothing.
            for (const ImGroup &group : std::as_const(self->m_dataSource)) {
                if (group.groupId == id) {
                    self->openChat(group);
                    return;
                }
            }
        });
    tableView()->addRefreshHeader([self] {
        if (self)
            self->refreshFromServer();
    });
    reloadDataSource();
}

void GroupListViewController::reloadDataSource()
{
    m_dataSource = chat().groupList();
    // Before viewDidLoad there is no table; the list is still stored.
    if (tableView())
        tableView()->reloadData();
}

void GroupListViewController::refreshFromServer()
{
    QPointer<GroupListViewController> self(this);
    chat().fetchMyGroups([self](const QList<ImGroup> &groups, const ImError &error) {
        // After a failed fetch the rows already shown stay.
        if (!self || error)
            return;
        self->m_dataSource = groups;
        if (self->tableView())
            self->tableView()->reloadData();
    });
    // Stands outside the callback, so the header closes whatever the fetch answers.
    tableView()->endRefreshing();
}

TableViewCell *GroupListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("GroupCell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("GroupCell"));
    cell->imageView()->setImage(Resources::image(QStringLiteral("icon_contacts_group")));
    // A subject is free text; QLabel would otherwise detect markup in it and render "<b>x</b>" as
    // a bold x.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(rowText(m_dataSource.value(indexPath.row)));
    return cell;
}

void GroupListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    // at() needs a valid index, so a tap on a row the list no longer has is dropped.
    if (indexPath.row < m_dataSource.size())
        openChat(m_dataSource.at(indexPath.row));
}

void GroupListViewController::openChat(const ImGroup &group)
{
    ScreenRegistry::push(this, QStringLiteral("ChatViewController"),
                         {{QStringLiteral("chatter"), group.groupId},
                          {QStringLiteral("conversationType"), int(ImConversationType::GroupChat)},
                          {QStringLiteral("title"), group.subject}});
}

void GroupListViewController::showPublicGroupList()
{
    ScreenRegistry::push(this, QStringLiteral("PublicGroupListViewController"));
}

void GroupListViewController::createGroup()
{
    ScreenRegistry::push(this, QStringLiteral("CreateGroupViewController"));
}

void GroupListViewController::groupDidUpdateInfo(const ImGroup &, const ImError &error)
{
    if (!error)
        reloadDataSource();
}

void GroupListViewController::didUpdateGroupList(const QList<ImGroup> &, const ImError &)
{
    // The list and the error passed in are ignored; the client's own list is read again.
    reloadDataSource();
}

IMSearchBar *GroupListViewController::searchBar() const
{
    return m_searchController ? m_searchController->searchBar() : nullptr;
}
