/*
 * Shows the locally recorded rooms of the logged-in user in section 1, under a fixed row in
 * section 0 that leads to the full room list. The rows come from MyChatroom, are held in
 * m_dataSource, and are read from there by the table, the taps and the search. Forgetting a room,
 * by swipe or after being kicked out, changes both that list and the stored record. The screen
 * listens to the chat manager from viewDidLoad until its destructor.
 */
#include "imcontacts/MyChatroomListViewController.h"

#include <QLabel>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ChatroomChat.h"
#include "imcontacts/GroupMemberDirectory.h"
#include "imcontacts/ImListSearch.h"
#include "imcontacts/ImScreenStyle.h"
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

} // namespace

MyChatroomListViewController::MyChatroomListViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

MyChatroomListViewController::~MyChatroomListViewController()
{
    // The manager holds a pointer to this screen, so it has to be taken back before the object
    // goes.
    chat().removeListener(this);
}

void MyChatroomListViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.mychatroom")));
    // Removing first keeps the screen registered once even if viewDidLoad runs again.
    chat().removeListener(this);
    chat().addListener(this);
    makeTable();
    tableView()->setSeparatorsHidden(true);
    QPointer<MyChatroomListViewController> self(this);
    // The row provider reads m_dataSource at the moment of each search, so rooms forgotten in the
    // meantime are not offered. The QPointer makes it return an empty list once the screen is
    // gone.
    m_searchController = ImListSearch::install(
        this, tableView(),
        [self] {
            QVariantList rows;
            if (self) {
                for (const MyChatroom &room : std::as_const(self->m_dataSource))
                    rows.append(ImListSearch::row(room.chatroomId, room.chatroomName));
            }
            return rows;
        },
        QStringLiteral("groupPublicHeader"),
        [self](const QString &id, const QString &subject) { ChatroomChat::open(self, id, subject); });
    tableView()->addRefreshHeader([self] {
        if (self)
            self->tableView()->endRefreshing();
    });
    reloadDataSource();
}

void MyChatroomListViewController::viewWillAppear(bool)
{
    // Reads the record again on every appearance, since rooms may have been joined while another
    // screen was in front.
    reloadDataSource();
}

void MyChatroomListViewController::reloadDataSource()
{
    m_dataSource = MyChatroom::joinedBy(GroupMemberDirectory::loginUsername());
    // The table exists only after makeTable, so an earlier call just loads the rooms.
    if (tableView())
        tableView()->reloadData();
}

void MyChatroomListViewController::showChatroomList()
{
    ScreenRegistry::push(this, QStringLiteral("ChatroomListViewController"));
}

TableViewCell *MyChatroomListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("GroupCell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("GroupCell"));
    cell->textLabel()->setTextFormat(Qt::PlainText);
    // Both sections share one reuse identifier, so each branch must set image and text or a
    // recycled cell would show the other section's content.
    if (indexPath.section == 0) {
        cell->imageView()->setImage(Resources::image(QStringLiteral("group_joinpublicgroup")));
        cell->textLabel()->setText(StringTable::text(QStringLiteral("title.chatroomlist")));
        return cell;
    }
    // value() returns an empty room for a row out of range instead of asserting.
    const MyChatroom room = m_dataSource.value(indexPath.row);
    cell->imageView()->setImage(Resources::image(QStringLiteral("groupPublicHeader")));
    // A room recorded without a name is listed by its id.
    cell->textLabel()->setText(room.chatroomName.isEmpty() ? room.chatroomId : room.chatroomName);
    return cell;
}

QWidget *MyChatroomListViewController::viewForHeader(TableView *, int section)
{
    // Section 1 is the one with a header height, 22, so the grey band separates the fixed row from
    // the rooms.
    if (section != 1)
        return nullptr;
    auto *header = new QWidget;
    ImScreenStyle::fillBackground(header, ImScreenStyle::settingsGrey());
    return header;
}

void MyChatroomListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.section == 0) {
        showChatroomList();
        return;
    }
    if (indexPath.row < m_dataSource.size())
        ChatroomChat::open(this, m_dataSource[indexPath.row].chatroomId, m_dataSource[indexPath.row].chatroomName);
}

void MyChatroomListViewController::commitEditingStyle(TableView *table, CellEditingStyle style,
                                                      const IndexPath &indexPath)
{
    // Guards against the fixed row and against a row that no longer exists, because takeAt needs a
    // valid index.
    if (style != CellEditingStyle::Delete || indexPath.section != 1 || indexPath.row >= m_dataSource.size())
        return;
    // Takes a copy, since the id is still needed after the entry has left the list. The removal
    // comes before the reload so that the table counts the remaining rows.
    const MyChatroom room = m_dataSource.takeAt(indexPath.row);
    table->reloadData();
    MyChatroom::forget(GroupMemberDirectory::loginUsername(), room.chatroomId);
}

void MyChatroomListViewController::beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason)
{
    for (int i = 0; i < m_dataSource.size(); ++i) {
        // Being removed from a room that is not listed here changes nothing.
        if (m_dataSource[i].chatroomId == chatroom.chatroomId) {
            MyChatroom::forget(GroupMemberDirectory::loginUsername(), chatroom.chatroomId);
            m_dataSource.removeAt(i);
            if (tableView())
                tableView()->reloadData();
            // Ids are keys of the stored map and so occur once; stopping here also avoids going on
            // with indices that the removal has shifted.
            return;
        }
    }
}
