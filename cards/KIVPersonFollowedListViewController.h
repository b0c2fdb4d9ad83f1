#pragma once

#include <QList>

#include <memory>

#include "core/model/UserRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class IMSearchBar;
class PagedListLoader;

// "关注的人" (operationFlag 0) or "关注我的人" (1): the people the user follows or who follow
// the user, paged, searchable by name; a row opens the person detail.
class KIVPersonFollowedListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVPersonFollowedListViewController(QWidget *parent = nullptr);
    ~KIVPersonFollowedListViewController() override;

    int operationFlag = 0;

    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    const QList<UserInfo4List> &dataArray() const { return m_dataArray; }
    // The search text every request of the list carries until the search text is cleared.
    QString keyWords() const { return m_keyWords; }

    // Whether a page is on its way.
    bool isLoading() const;

    void loadNewData();
    void loadMoreData();
    void searchButtonClicked();

    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 60; }
    double heightForHeader(TableView *, int) override { return 0.01; }
    double heightForFooter(TableView *, int) override { return 5; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void searchTextChanged(const QString &text);
    // Page 1 again with the search text of now.
    void restart();

    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
    std::unique_ptr<PagedListLoader> m_loader;
    QList<UserInfo4List> m_dataArray;
    QString m_keyWords;
};
