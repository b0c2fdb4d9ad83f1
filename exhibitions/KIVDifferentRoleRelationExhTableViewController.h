#pragma once

#include <QList>
#include <QTimeZone>

#include <memory>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class PagedListLoader;

// The exhibitions an organisation attended ("参加过的展会", flag 4) or hosted ("主办过的展会",
// flag 2), five a page, more on pulling up. An attended one opens the organisation's
// exhibitor page there, a hosted one the exhibition's hub.
class KIVDifferentRoleRelationExhTableViewController : public ViewController,
                                                       private TableViewDataSource,
                                                       private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVDifferentRoleRelationExhTableViewController");
    enum Role { Hosted = 2, Attended = 4 };

    explicit KIVDifferentRoleRelationExhTableViewController(QWidget *parent = nullptr);
    ~KIVDifferentRoleRelationExhTableViewController() override;

    // Set before the view loads; flags other than 2 and 4 give no title and no pages.
    int operationFlag = 0;
    int enterpiseId = 0;

    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    TableView *tableView() const { return m_tableView; }
    const QList<Exhibition4ListWithEe> &dataArray() const { return m_dataArray; }
    bool isLoading() const;

    void loadMoreData();

protected:
    void viewDidLoad() override;

private:
    bool knownRole() const { return operationFlag == Hosted || operationFlag == Attended; }
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 90; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 9; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    QList<Exhibition4ListWithEe> m_dataArray;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    TableView *m_tableView = nullptr;
    std::unique_ptr<PagedListLoader> m_loader;
};
