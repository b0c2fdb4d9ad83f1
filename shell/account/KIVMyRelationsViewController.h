/*
 * Declares a screen of link rows whose table is built when the view loads.
 */
#pragma once

#include <memory>

#include "platform/widgets/ViewController.h"

class AccountRowsTable;
class TableView;

// "关注和动态": what the user follows and the user's own activity.
class KIVMyRelationsViewController : public ViewController
{
public:
    explicit KIVMyRelationsViewController(QWidget *parent = nullptr);
    ~KIVMyRelationsViewController() override;

    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    // Null until viewDidLoad has created the rows; the table belongs to the widget tree, not to
    // the caller.
    TableView *tableView() const;

protected:
    void viewDidLoad() override;

private:
    int m_operationFlag = 0;
    std::unique_ptr<AccountRowsTable> m_rows;
};
