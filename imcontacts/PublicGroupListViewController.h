#pragma once

#include <QList>

#include <memory>

#include "im/ImTypes.h"
#include "imcontacts/ImTableScreen.h"

class GettingMoreFooterView;
class IMSearchBar;
class IMSearchDisplayController;

// The public groups of the IM service, 50 at a time by the service's cursor, with a
// search by subject and by exact group id; a tap opens the group's detail.
class PublicGroupListViewController : public ImTableScreen
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit PublicGroupListViewController(QWidget *parent = nullptr);
    ~PublicGroupListViewController() override;

    const QList<ImGroup> &dataSource() const { return m_dataSource; }
    QString cursor() const { return m_cursor; }
    bool isGettingMore() const { return m_isGettingMore; }
    GettingMoreFooterView *footerView() const { return m_footerView; }
    IMSearchBar *searchBar() const;
    IMSearchDisplayController *searchController() const { return m_searchController.get(); }

    // The first page again.
    void reloadDataSource();
    // A row is about to show: the last one asks for the next page.
    void willDisplayRow(int row);
    // The search key: a loaded group of exactly that id, else the service is asked.
    void searchButtonClicked();

    int numberOfRows(TableView *, int) override { return int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void openDetail(const QString &groupId, const QString &subject);
    void showResults(const QList<ImGroup> &groups);

    QList<ImGroup> m_dataSource;
    QList<ImGroup> m_results;
    QString m_cursor;
    bool m_isGettingMore = false;
    int m_fetch = 0;
    GettingMoreFooterView *m_footerView = nullptr;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
};
