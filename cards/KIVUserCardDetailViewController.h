#pragma once

#include <QList>

#include <optional>

#include "cards/UserCardRows.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class QLineEdit;
class QPushButton;

// "名片详情" of a user who is no contact yet (mode 2): the card is loaded by the user's id,
// its filled fields are the rows, and "交换名片" (usable once the card has arrived) files
// the card with the back end. Modes 0 and 1 show the nine-field card form, whose
// "保存名片" and "我的二维码" do nothing.
class KIVUserCardDetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVUserCardDetailViewController(QWidget *parent = nullptr);

    int operationFlag = 0;
    int userId = 0;

    const std::optional<UserCardDetail> &userCardDetail() const { return m_card; }
    const QList<UserCardRow> &rows() const { return m_rows; }
    TableView *tableView() const { return m_tableView; }
    // The exchange button while the footer shows it.
    QPushButton *exchangeButton() const;
    bool isEditing() const { return m_editFlag == 1; }

    void productBtnClicked();
    void rightBBIClicked();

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
    bool showsForm() const { return operationFlag == 0 || operationFlag == 1; }
    void netRequestGetUserCard();
    void netRequestReceiveContacts();
    void updateFooter();

    std::optional<UserCardDetail> m_card;
    QList<UserCardRow> m_rows;
    TableView *m_tableView = nullptr;
    QPointer<QPushButton> m_exchangeButton;
    bool m_exchanged = false;
    int m_editFlag = 0;
    QList<QString> m_formTexts;
};
