/*
 * Declares a table screen that serves its own rows; the bases are private, so only the class
 * itself can pass itself to the table.
 */
#pragma once

#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// The notices hub ("通知"): one row per kind of notice, each opening its list.
class KIVNoticeRootViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVNoticeRootViewController(QWidget *parent = nullptr);

    TableView *tableView() const { return m_tableView; }

protected:
    void viewDidLoad() override;

private:
    // Has to equal the number of entries in kRows: a larger count shows rows without content, a
    // smaller one hides entries.
    int numberOfRows(TableView *, int) override { return 2; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 60; }
    double heightForHeader(TableView *, int) override { return 10; }
    double heightForFooter(TableView *, int) override { return 1; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    // Null until viewDidLoad; afterwards a child of this widget, which deletes it.
    TableView *m_tableView = nullptr;
};
