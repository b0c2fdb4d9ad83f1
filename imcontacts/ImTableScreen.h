#pragma once

#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// A screen that is one plain table filling it, with itself as the table's data source and
// delegate (detached again before the screen goes).
class ImTableScreen : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit ImTableScreen(QWidget *parent = nullptr);
    ~ImTableScreen() override;

    TableView *tableView() const { return m_tableView; }

protected:
    // Makes the white table with an empty footer; call from viewDidLoad.
    TableView *makeTable();

private:
    TableView *m_tableView = nullptr;
};
