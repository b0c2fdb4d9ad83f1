/*
 * Declares a two-section table screen that is also a chat listener. Its row counts come straight
 * from m_dataSource, so whoever changes that list must reload the table afterwards.
 */
#pragma once

#include <QList>

#include <memory>

#include "im/ImChatListener.h"
#include "imcontacts/ImTableScreen.h"
#include "imcontacts/MyChatroom.h"

class IMSearchBar;
class IMSearchDisplayController;

// The chat rooms the user once joined on this phone, with a first row that opens the list
// of all rooms. A swipe forgets a room here only.
class MyChatroomListViewController : public ImTableScreen, public ImChatListener
{
    Q_OBJECT
public:
    explicit MyChatroomListViewController(QWidget *parent = nullptr);
    // Defined in the .cpp, where IMSearchDisplayController is a complete type that the unique_ptr
    // can delete.
    ~MyChatroomListViewController() override;

    const QList<MyChatroom> &dataSource() const { return m_dataSource; }
    void reloadDataSource();
    void showChatroomList();

    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override { return section == 0 ? 1 : int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int section) override { return section == 1 ? 22 : 0; }
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;
    // The fixed row in section 0 cannot be swiped away.
    bool canEditRow(TableView *, const IndexPath &indexPath) override { return indexPath.section == 1; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;

    void beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason reason) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // Sorted by name; the index of a room is its row in section 1.
    QList<MyChatroom> m_dataSource;
    // Held for the life of the screen because the search callbacks keep plain pointers to it.
    std::unique_ptr<IMSearchDisplayController> m_searchController;
};
