/*
 * Declares a table page whose section count follows its text list, so the list alone decides what
 * is shown.
 */
#pragma once

#include <QStringList>

#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// "关注和动态": an unfinished page that nothing opens yet; one row per entry of its fixed
// list.
class KIVExhTicketsRootViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVExhTicketsRootViewController(QWidget *parent = nullptr);

    int operationFlag = 0;
    TableView *tableView() const { return m_tableView; }

protected:
    void viewDidLoad() override;

private:
    // With one row per section, three entries would give three sections, each followed by a 5.01
    // footer as the gap.
    int numberOfSections(TableView *) override { return int(m_entries.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int) override { return 0.1; }
    double heightForFooter(TableView *, int) override { return 5.01; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override { table->deselectRow(indexPath, true); }

    // Constant for the page's life, so the section count can't change under the table and no
    // reload is needed.
    const QStringList m_entries{QStringLiteral("啊啊啊")};
    TableView *m_tableView = nullptr;
};
