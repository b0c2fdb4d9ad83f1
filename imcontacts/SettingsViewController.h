#pragma once

#include <QPointer>
#include <QPushButton>

#include "imcontacts/ImTableScreen.h"

class SwitchView;


// The IM settings: switches for the IM client's options, the entries to push options,
// blacklist, version page, push nickname and chat profile, and the logout button.
class SettingsViewController : public ImTableScreen
{
    Q_OBJECT
public:
    enum Row { AutoLogin, PushOptions, Blacklist, Version, UseIp, DeleteConversation, PushNickname, ShowCallInfo,
               PersonalInfo, RowCount };

    explicit SettingsViewController(QWidget *parent = nullptr);

    SwitchView *autoLoginSwitch();
    SwitchView *ipSwitch();
    SwitchView *delConversationSwitch();
    SwitchView *showCallInfoSwitch();
    QWidget *footerView();
    QPushButton *logoutButton() const { return m_logoutButton; }

    // Sets the automatic-login and IP switches from the IM client and redraws.
    void refreshConfig();
    void logoutAction();

    int numberOfRows(TableView *, int) override { return RowCount; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    SwitchView *switchForRow(int row);

    QPointer<SwitchView> m_autoLoginSwitch;
    QPointer<SwitchView> m_ipSwitch;
    QPointer<SwitchView> m_delConversationSwitch;
    QPointer<SwitchView> m_showCallInfoSwitch;
    QPointer<QWidget> m_footerView;
    QPointer<QPushButton> m_logoutButton;
};
