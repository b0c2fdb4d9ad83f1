#pragma once

#include "cards/OwnCardFields.h"
#include "core/model/TableRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class QLineEdit;

// One business card as a nine-field form. operationFlag 0: a new own card ("添加名片");
// 1: one of the user's own cards, read-only until "编辑" ("名片详情"), with its QR code; 2:
// somebody's card, one row per filled field, with calling, messaging and the exhibitor page.
class KIVMyCardCreateNewViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVMyCardCreateNewViewController(QWidget *parent = nullptr);

    int operationFlag = 0;
    ContactsDetail contactsDetail;

    TableView *tableView() const { return m_tableView; }
    int editFlag() const { return m_editFlag; }
    // What the form holds now (the typed texts in modes 0 and 1).
    const UserCardDetail &card() const { return m_card; }
    // The text field of a form row on screen, or nullptr.
    QLineEdit *fieldAt(int row) const;

    void rightBBIClicked();
    void finishBtnClicked();
    void productBtnClicked();
    void messageBtnClicked();

    int numberOfRows(TableView *, int) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int) override { return 10; }
    double heightForFooter(TableView *, int) override { return 120; }
    QWidget *viewForFooter(TableView *, int) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void updateRightButton();
    void netRequestAddUserCard();
    void netRequestUpdateUserCard();
    void saved(const QJsonObject &reply);
    TableViewCell *formCell(int row);
    TableViewCell *readOnlyCell(OwnCardFields::Field field);
    TableViewCell *qrCodeCell();

    TableView *m_tableView = nullptr;
    UserCardDetail m_card;
    QList<OwnCardFields::Field> m_rows; // mode 2
    int m_editFlag = 0;
};
