#pragma once

#include <memory>

#include "platform/widgets/ViewController.h"

class AccountRowsTable;
class TableView;

// Settings: the password change and the logout; also the version check.
class KIVSettingsViewController : public ViewController
{
public:
    // The application's build number, which the version check compares with.
    static constexpr int kBuildNumber = 25;

    explicit KIVSettingsViewController(QWidget *parent = nullptr);
    ~KIVSettingsViewController() override;

    TableView *tableView() const;
    void logoutAction();
    void netRequestGetLastVer();

    // The six sync time stamps back to 0.
    static void clearAllTimeStamp();

protected:
    void viewDidLoad() override;

private:
    std::unique_ptr<AccountRowsTable> m_rows;
};
