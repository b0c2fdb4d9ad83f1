/*
 * Declares the list screen and the state its paging shares: the kind, the notices gathered so far
 * and the loader that fetches them. The kind has to be set before the view loads, because the
 * title is taken from it only then.
 */
#pragma once

#include <QList>
#include <QTimeZone>

#include <memory>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// A forward declaration is enough for the unique_ptr member as long as the destructor is defined
// in the source file.
class PagedListLoader;

// The notices of one kind (NoticeKinds), page by page; a notice opens its back-end page.
class KIVNoticeViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVNoticeViewController(QWidget *parent = nullptr);
    ~KIVNoticeViewController() override;

    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int kind) { m_operationFlag = kind; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    TableView *tableView() const { return m_tableView; }
    const QList<Notice4List> &dataArray() const { return m_dataArray; }
    int pageIndex() const;
    bool isLoadingRows() const;

    // Both loads use the table and the loader without a check, so they may be called only after
    // viewDidLoad.
    void loadNewData();
    void loadMoreData();

protected:
    void viewDidLoad() override;

private:
    // One section per notice, which lets the header and footer heights act as gaps between them.
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 60; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 1; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    int m_operationFlag = 0;
    // Passed on when a notice's time is written; the device's zone unless setTimeZone replaces it.
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    TableView *m_tableView = nullptr;
    QList<Notice4List> m_dataArray;
    std::unique_ptr<PagedListLoader> m_loader;
};
