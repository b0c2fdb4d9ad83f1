#pragma once

#include <QList>

#include <memory>

#include "im/ImChatListener.h"
#include "im/ImTypes.h"
#include "imcontacts/ImTableScreen.h"

class IMSearchBar;
class IMSearchDisplayController;

// Every chat room of the IM service, with a search; a tap opens the room's chat.
class ChatroomListViewController : public ImTableScreen, public ImChatListener
{
    Q_OBJECT
public:
    explicit ChatroomListViewController(QWidget *parent = nullptr);
    ~ChatroomListViewController() override;

    const QList<ImChatroom> &dataSource() const { return m_dataSource; }
    IMSearchBar *searchBar() const;
    IMSearchDisplayController *searchController() const { return m_searchController.get(); }

    // Fetches all rooms; a failed fetch leaves an empty list.
    void reloadDataSource();

    int numberOfRows(TableView *, int) override { return int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason reason) override;

protected:
    void viewDidLoad() override;

private:
    QList<ImChatroom> m_dataSource;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
    int m_fetch = 0;
};
