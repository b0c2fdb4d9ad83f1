/*
 * Lists the service's chat rooms and opens a room's chat from a row or a search hit. viewDidLoad
 * builds the table, the search and the refresh header and then calls reloadDataSource, whose
 * answer replaces the list and redraws. The search gets its rows through a callback that reads the
 * same list, so both work from one state. The screen is a chat listener from constructor to
 * destructor and drops a room from the list when it is reported destroyed.
 */
#include "imcontacts/ChatroomListViewController.h"

#include <QLabel>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ChatroomChat.h"
#include "imcontacts/ImListSearch.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

namespace {

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

} // namespace

ChatroomListViewController::ChatroomListViewController(QWidget *parent)
    : ImTableScreen(parent)
{
    chat().addListener(this);
}

ChatroomListViewController::~ChatroomListViewController()
{
    // Without this the chat manager would be left with a pointer to a destroyed screen.
    chat().removeListener(this);
}

void ChatroomListViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.chatroomlist")));
    makeTable();
    tableView()->setSeparatorsHidden(true);
    QPointer<ChatroomListViewController> self(this);
    m_searchController = ImListSearch::install(
        this, tableView(),
        [self] {
            QVariantList rows;
            if (self) {
                for (const ImChatroom &room : std::as_const(self->m_dataSource))
                    rows.append(ImListSearch::row(room.chatroomId, room.subject));
            }
            return rows;
        },
        QStringLiteral("groupPublicHeader"),
        [self](const QString &id, const QString &subject) { ChatroomChat::open(self, id, subject); });
    tableView()->addRefreshHeader([self] {
        if (!self)
            return;
        self->reloadDataSource();
        // Ends the header's refreshing state as soon as the fetch has been started; the HUD covers
        // the rest of the wait.
        self->tableView()->endRefreshing();
    });
    setLeftBarButtonItem({{}, Resources::image(QStringLiteral("back")), [this] {
                              if (NavigationController *nav = navigationController())
                                  nav->popViewController(true);
                          },
                          {}});
    reloadDataSource();
}

void ChatroomListViewController::reloadDataSource()
{
    // An answer overtaken by a newer fetch returns without hiding the HUD, so the one from an
    // earlier call is taken down here.
    hideHud();
    showHudInView(this, StringTable::text(QStringLiteral("loadData")));
    const int fetch = ++m_fetch;
    QPointer<ChatroomListViewController> self(this);
    chat().fetchChatrooms(QString(), -1, [self, fetch](const ImChatroomPage &page, const ImError &) {
        // Answers of overtaken fetches are dropped: after two calls m_fetch is 2, so the answer
        // carrying 1 is ignored whenever it arrives.
        if (!self || fetch != self->m_fetch)
            return;
        self->hideHud();
        self->m_dataSource = page.chatrooms;
        self->tableView()->reloadData();
    });
}

TableViewCell *ChatroomListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("GroupCell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("GroupCell"));
    const ImChatroom room = m_dataSource.value(indexPath.row);
    cell->imageView()->setImage(Resources::image(QStringLiteral("groupPublicHeader")));
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(room.subject.isEmpty() ? room.chatroomId : room.subject);
    return cell;
}

void ChatroomListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.row < m_dataSource.size())
        ChatroomChat::open(this, m_dataSource[indexPath.row].chatroomId, m_dataSource[indexPath.row].subject);
}

void ChatroomListViewController::beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason reason)
{
    // Being removed for another reason keeps the room in the list, since that does not mean the
    // room is gone.
    if (reason != ImLeaveReason::Destroyed)
        return;
    for (int i = 0; i < m_dataSource.size(); ++i) {
        if (m_dataSource[i].chatroomId == chatroom.chatroomId) {
            m_dataSource.removeAt(i);
            // The listener is registered in the constructor, so this can run before viewDidLoad
            // has made the table.
            if (tableView())
                tableView()->reloadData();
            return;
        }
    }
}

IMSearchBar *ChatroomListViewController::searchBar() const
{
    return m_searchController ? m_searchController->searchBar() : nullptr;
}
