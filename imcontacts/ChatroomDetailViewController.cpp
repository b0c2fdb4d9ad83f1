/*
 * Loads one chat room and lays it out as a table. The constructor starts from what the chat
 * manager returns for the id, viewDidLoad starts the fetch, and a pool thread waits for the room
 * and then its occupants before posting both to the main thread. There a success replaces the
 * stored data, and reloadDataSource copies the occupants to the displayed list and redraws. The
 * worker reads no member; it gets a copy of the id.
 */
#include "imcontacts/ChatroomDetailViewController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThreadPool>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "im/ImSync.h"
#include "imcontacts/ContactView.h"
#include "imcontacts/TileGridView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

} // namespace

ChatroomDetailViewController::ChatroomDetailViewController(const QString &chatroomId, QWidget *parent)
    : ImTableScreen(parent)
    , m_chatroom(chat().chatroom(chatroomId))
{
    // The id is kept even when the chat manager returns a room without one, because the fetch and
    // the id row both read it from m_chatroom.
    if (m_chatroom.chatroomId.isEmpty())
        m_chatroom.chatroomId = chatroomId;
}

void ChatroomDetailViewController::viewDidLoad()
{
    makeTable();
    tableView()->setSeparatorsHidden(true);
    setLeftBarButtonItem({{}, Resources::image(QStringLiteral("back")), [this] {
                              if (NavigationController *nav = navigationController())
                                  nav->popViewController(true);
                          },
                          {}});
    fetchChatroomInfo();
}

void ChatroomDetailViewController::fetchChatroomInfo()
{
    showHudInView(this, StringTable::text(QStringLiteral("loadData")));
    const QString id = m_chatroom.chatroomId;
    QPointer<ChatroomDetailViewController> self(this);
    QThreadPool::globalInstance()->start([self, id] {
        const auto info =
            imWait<ImChatroom>([id](ImCompletion<ImChatroom> done) { chat().fetchChatroomInfo(id, done); });
        std::pair<ImOccupantPage, ImError> occupants;
        // When the room itself cannot be fetched, its occupants are not asked for and their error
        // stays at its default.
        if (!info.second) {
            occupants = imWait<ImOccupantPage>([id](ImCompletion<ImOccupantPage> done) {
                chat().fetchChatroomOccupants(id, QString(), -1, done);
            });
        }
        const bool failed = info.second.isError() || occupants.second.isError();
        // Widgets may be touched on the main thread only, so the result is queued to the
        // application object, which lives there. The screen can be gone by then, hence the test of
        // self.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, info, occupants, failed] {
                if (!self)
                    return;
                // Room and occupants are replaced together or not at all: if either fetch fails,
                // the table keeps the earlier room and list.
                if (!failed) {
                    self->m_chatroom = info.first;
                    self->setTitle(info.first.subject);
                    self->m_occupants = occupants.first.occupants;
                }
                // Runs after a failure too, since it is what takes the loading HUD down.
                self->reloadDataSource();
                if (failed)
                    self->showHint(StringTable::text(QStringLiteral("chatroom.fetchInfoFail")));
            },
            Qt::QueuedConnection);
    });
}

void ChatroomDetailViewController::reloadDataSource()
{
    m_dataSource = m_occupants;
    if (tableView())
        tableView()->reloadData();
    hideHud();
}

TableViewCell *ChatroomDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.row == 0) {
        TableViewCell *cell = nullptr;
        m_grid = TileGridView::dequeueInCell(table, &cell);
        // The 5 columns must match the count in heightForRow, or the row height would not fit the
        // tiles.
        m_grid->reset(int(m_dataSource.size()), 5, table->viewport()->width());
        for (int k = 0; k < m_dataSource.size(); ++k) {
            ContactView *tile = m_grid->addTile(k);
            tile->setName(m_dataSource[k]);
            tile->setImage(Resources::image(QStringLiteral("chatListCellHead")));
            tile->setRemark(m_dataSource[k]);
        }
        return cell;
    }
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("Cell"));
    // By default a QLabel detects rich text, so a description that looks like markup would be
    // rendered instead of shown as written.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->detailTextLabel()->setTextFormat(Qt::PlainText);
    switch (indexPath.row) {
    case 1:
        cell->textLabel()->setText(StringTable::text(QStringLiteral("chatroom.id")));
        cell->detailTextLabel()->setText(m_chatroom.chatroomId);
        break;
    case 2:
        cell->textLabel()->setText(StringTable::text(QStringLiteral("chatroom.description")));
        cell->detailTextLabel()->setText(m_chatroom.description);
        break;
    default:
        cell->textLabel()->setText(StringTable::text(QStringLiteral("chatroom.occupantCount")));
        cell->detailTextLabel()->setText(
            QStringLiteral("%1 / %2").arg(m_occupants.size()).arg(m_chatroom.maxOccupantsCount));
        break;
    }
    return cell;
}

double ChatroomDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row == 0)
        return TileGridView::rowsFor(int(m_dataSource.size()), 5) * TileGridView::kTile + 40;
    return 50;
}

TileGridView *ChatroomDetailViewController::grid() const
{
    return m_grid;
}
