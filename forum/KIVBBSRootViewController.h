#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "core/model/EnterpriseRecords.h"
#include "core/model/ForumRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/PagedListLoader.h"

class IMSearchBar;
class QLabel;

// The posts of one forum type (operationFlag 0) or the followed posts (1), five a page,
// with pull-to-refresh and load-more; a bar button opens the composer. A search bar with a
// "主题"/"公司" filter and an organisation search are built but not placed on screen.
class KIVBBSRootViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVBBSRootViewController(QWidget *parent = nullptr);

    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    int filterId() const { return m_filterId; }
    void setFilterId(int id) { m_filterId = id; }
    QString forumTitle() const { return m_forumTitle; }
    void setForumTitle(const QString &title) { m_forumTitle = title; }

    TableView *tableView() const { return m_tableView; }
    const PagedListLoader *loader() const { return m_loader.get(); }
    const QList<Forum4List> &dataArray() const { return m_dataArray; }
    const QList<EnterpriseDigest> &orgArray() const { return m_orgArray; }
    int menuItemFlag() const { return m_menuItemFlag; }
    IMSearchBar *searchBar() const { return m_searchBar; }

    void loadNewData();
    void loadMoreData();
    void rightBBiClicked();
    // The off-screen filter and search.
    void filterBtnClicked();
    void pushMenuItem(const QString &title);
    void searchButtonClicked();

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Posts (listOrgs false) or organisations, a refresh or the next page.
    void request(PagedListLoader::Mode mode, bool listOrgs);
    void buildHiddenSearch();
    PagedListLoader::Loaded applyPage(PagedListLoader::Mode mode, const QJsonObject &reply);
    int numberOfRows(TableView *, int) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return m_shownFlag == 1 ? 70 : 110; }
    double heightForHeader(TableView *, int) override { return 5; }
    double heightForFooter(TableView *, int) override { return 5; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    int m_operationFlag = 0;
    int m_filterId = 0;
    QString m_forumTitle;
    int m_menuItemFlag = 0;
    // The organisation rows belong to the list that asked for them.
    int m_shownFlag = 0;
    QString m_keyWords;
    QList<Forum4List> m_dataArray;
    QList<EnterpriseDigest> m_orgArray;
    std::unique_ptr<PagedListLoader> m_loader;
    // What the next request lists, and what the newest one sent asked for.
    bool m_listOrgs = false;
    bool m_sentOrgs = false;
    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
    QWidget *m_filterBtn = nullptr;
    QLabel *m_filterLabel = nullptr;
};
