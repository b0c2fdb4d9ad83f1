#pragma once

#include <QList>

#include <memory>

#include "core/model/ForumRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/PagedListLoader.h"

class IMSearchBar;

// The posts of one user, five a page with pull-to-refresh and load-more. The logged-in
// user's own list ("我的论坛") has the compose button and deletes a post by a swipe; anyone
// else's ("发布的论坛") is read only.
class KIVMyBBSListViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVMyBBSListViewController(QWidget *parent = nullptr);

    void setUserId(qint64 userId) { m_userId = userId; }
    qint64 userId() const { return m_userId; }
    void setIsHideUserBtn(int hide) { m_isHideUserBtn = hide; }

    // Own only for a logged-in user: userId 0 or the user's own id.
    static bool isOwnList(qint64 userId);
    // The user whose posts are asked for (0 stands for the logged-in user).
    static qint64 listedUser(qint64 userId);

    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    const QList<Forum4List> &dataArray() const { return m_dataArray; }
    QString keyWords() const { return m_keyWords; }

    void loadNewData();
    void loadMoreData();
    void rightBBiClicked();
    void deleteRow(int row);

protected:
    void viewDidLoad() override;

private:
    void buildSearchHeader();
    PagedListLoader::Loaded applyPage(PagedListLoader::Mode mode, const QJsonObject &reply);
    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    bool canEditRow(TableView *, const IndexPath &) override { return m_own; }
    void commitEditingStyle(TableView *, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 110; }
    double heightForFooter(TableView *, int) override { return 5; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    qint64 m_userId = 0;
    int m_isHideUserBtn = 0;
    bool m_own = false;
    QString m_keyWords;
    QList<Forum4List> m_dataArray;
    std::unique_ptr<PagedListLoader> m_loader;
    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
};
