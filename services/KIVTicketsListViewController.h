/*
 * Declares the ticket list screen, which acts as its own table's data source and delegate; the
 * inheritance is private, so outside code cannot use it in those roles. Each ticket is a section
 * of one row, which makes IndexPath::section the index into m_dataArray. The loader exists from
 * construction, while the view pointers stay null until viewDidLoad() has run.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <QTimeZone>

#include <memory>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class PagedListLoader;
class SegmentView;

// "展会签证": the signed-in user's tickets in two tabs, "有效门票" and "过期门票", five a
// page. A ticket opens its detail with the e-ticket code.
class KIVTicketsListViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVTicketsListViewController");

    explicit KIVTicketsListViewController(QWidget *parent = nullptr);
    ~KIVTicketsListViewController() override;

    // The zone the dates are written in; the device's unless set.
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    SegmentView *pageSegment() const { return m_pageSegment; }
    TableView *tableView() const { return m_tableView; }
    QWidget *noDataView() const { return m_noDataView; }
    const QList<ExhTicketDetail> &dataArray() const { return m_dataArray; }
    const PagedListLoader &loader() const { return *m_loader; }

    void loadNewData();
    void loadMoreData();

protected:
    void viewDidLoad() override;

private:
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    // Equals the height of the ticket picture in the cell; with the 20 header and the 1 footer a
    // ticket takes 141.
    double heightForRow(TableView *, const IndexPath &) override { return 120; }
    double heightForHeader(TableView *, int) override { return 20; }
    double heightForFooter(TableView *, int) override { return 1; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    qint64 selectedTab() const;
    void showNoData(bool show);

    QList<ExhTicketDetail> m_dataArray;
    // Read when a row's text is written. setTimeZone() does not reload the table, so rows already
    // filled keep their text until the next reload.
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    SegmentView *m_pageSegment = nullptr;
    TableView *m_tableView = nullptr;
    QWidget *m_noDataView = nullptr;
    std::unique_ptr<PagedListLoader> m_loader;
};
