/*
 * Declares a table page whose row count is fixed, leaving the table itself to the base class.
 */
#pragma once

#include "imcontacts/ImTableScreen.h"

// The IM client's version page.
class DebugViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit DebugViewController(QWidget *parent = nullptr);


    // cellForRow ignores its index path because of this single row.
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
};
