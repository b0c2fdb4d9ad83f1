#pragma once

#include <QPointer>

#include "imcontacts/PushOptionsForm.h"
#include "imcontacts/ImTableScreen.h"

class SwitchView;

// The IM client's push options: message details on or off, and do-not-disturb all day,
// at night or off. Choices are kept until "save"; the back button drops them.
class PushNotificationViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit PushNotificationViewController(QWidget *parent = nullptr);

    const PushOptionsForm &form() const { return m_form; }
    SwitchView *pushDisplaySwitch();

    void refreshPushOptions();
    void savePushOptions();

    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override { return section == 0 ? 1 : 3; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int section) override { return section == 0 ? 0 : 30; }
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    PushOptionsForm m_form;
    QPointer<SwitchView> m_pushDisplaySwitch;
};
