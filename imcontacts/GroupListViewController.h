#pragma once

#include <QList>

#include <memory>

#include "im/ImChatListener.h"
#include "im/ImTypes.h"
#include "imcontacts/ImTableScreen.h"

class IMSearchBar;
class IMSearchDisplayController;

// The IM groups the user belongs to; a tap opens the group's chat. The contacts tab keeps
// one and asks it to reload each time it shows it.
class GroupListViewController : public ImTableScreen, public ImChatListener
{
    Q_OBJECT
public:
    explicit GroupListViewController(QWidget *parent = nullptr);
    ~GroupListViewController() override;

    const QList<ImGroup> &dataSource() const { return m_dataSource; }
    IMSearchBar *searchBar() const;
    IMSearchDisplayController *searchController() const { return m_searchController.get(); }

    // The client's current list of the user's groups.
    void reloadDataSource();
    // Operations no control invokes.
    void showPublicGroupList();
    void createGroup();

    int numberOfRows(TableView *, int) override { return int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void groupDidUpdateInfo(const ImGroup &group, const ImError &error) override;
    void didUpdateGroupList(const QList<ImGroup> &groups, const ImError &error) override;

protected:
    void viewDidLoad() override;

private:
    void openChat(const ImGroup &group);
    void refreshFromServer();

    QList<ImGroup> m_dataSource;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
};
