#pragma once

#include <QList>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// "在线沟通": the people who answer for an exhibitor. A tap offers a call, a text message,
// a chat or the person's card. Names and avatars go to the mini-user table the chats read.
class KIVEeUserListViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVEeUserListViewController(QWidget *parent = nullptr);

    int ee_Id = 0;
    int from_user_id = 0;
    int operationFlag = 0;

    const QList<Eeu4List> &dataArray() const { return m_dataArray; }
    TableView *tableView() const { return m_tableView; }
    int selectedIndex() const { return m_selectedIndex; }

    void netRequestGetListEeUser();
    // The contact sheet's answer for the selected person (0 call, 1 text, 2 chat, 3 card).
    void actionSheetClickedButtonAtIndex(int index);

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 60; }
    double heightForHeader(TableView *, int) override { return 0.01; }
    double heightForFooter(TableView *, int) override { return 5; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void handleList(const QJsonObject &reply);
    void openCard(int userId);

    QList<Eeu4List> m_dataArray;
    int m_selectedIndex = 0;
    TableView *m_tableView = nullptr;
};
