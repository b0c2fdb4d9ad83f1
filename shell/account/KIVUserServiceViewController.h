/*
 * Declares a page whose content can be rebuilt at run time through the public
 * checkAndSetupSubviews(), with the two layout builders kept private behind it.
 */
#pragma once

#include <memory>

#include "platform/widgets/ViewController.h"

class AccountRowsTable;
class TableView;

// A login-dependent page of three service entries.
class KIVUserServiceViewController : public ViewController
{
public:
    explicit KIVUserServiceViewController(QWidget *parent = nullptr);
    ~KIVUserServiceViewController() override;

    void checkAndSetupSubviews();
    void loginBtnClicked();
    void registerBtnClicked();
    TableView *tableView() const;

protected:
    void viewDidLoad() override;

private:
    void clearSubviews();
    void setupBeforeLoginSubview();
    void setupAfterLoginSubview();

    // Holds a table only while the logged-in layout is shown.
    std::unique_ptr<AccountRowsTable> m_rows;
};
