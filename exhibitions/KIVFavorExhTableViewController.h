#pragma once

#include <QList>
#include <QTimeZone>

#include <memory>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class PagedListLoader;

// "关注的展会": the exhibitions the signed-in user follows, the whole list asked for each
// time the page shows; any row opens its exhibition's hub.
class KIVFavorExhTableViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVFavorExhTableViewController");

    explicit KIVFavorExhTableViewController(QWidget *parent = nullptr);
    ~KIVFavorExhTableViewController() override;

    // The zone the dates are written in; the device's unless set.
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    TableView *tableView() const { return m_tableView; }
    const QList<Exhibition4List> &dataArray() const { return m_dataArray; }
    bool isLoading() const;

    void netRequestListExhFavor();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 90; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 9; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    QList<Exhibition4List> m_dataArray;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    TableView *m_tableView = nullptr;
    std::unique_ptr<PagedListLoader> m_loader;
};
