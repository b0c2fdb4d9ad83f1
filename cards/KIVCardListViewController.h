/*
 * Declares a table screen that acts as its own data source and delegate, with the cards in
 * m_dataArray behind it. The table pulls its row count from that list, so a change to the list has
 * to be followed by a matching update of the table. Row height and footer height are constants,
 * whatever row or section is asked for.
 */
#pragma once

#include <QList>

#include "core/model/TableRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// "我的名片": the user's own business cards. operationFlag 0 manages them (add, open in the
// editor, swipe to delete); 1 sends the tapped card to receiveUserId.
class KIVCardListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVCardListViewController(QWidget *parent = nullptr);

    int operationFlag = 0;
    int receiveUserId = 0;

    TableView *tableView() const { return m_tableView; }
    const QList<UserCardDetail> &dataArray() const { return m_dataArray; }

    void addCardAction();

    // Counted afresh on each call, so an empty list gives zero rows; the section argument plays no
    // part.
    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 100; }
    double heightForFooter(TableView *, int) override { return 5; }
    // Does not look at operationFlag, so rows count as editable in both modes.
    bool canEditRow(TableView *, const IndexPath &) override { return true; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void netRequestGetListUserCard();
    void netRequestSendContacts();
    void netRequestDeleteUserCardById(int cardId);
    void popToRoot();

    TableView *m_tableView = nullptr;
    QList<UserCardDetail> m_dataArray;
    int m_selectIndex = 0;
};
