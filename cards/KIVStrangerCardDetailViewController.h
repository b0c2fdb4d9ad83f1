#pragma once

#include "core/model/CardRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class QWidget;

// "名片信息": a nine-row card form for someone who is not a user. operationFlag 0 is
// editable with "保 存" (which only logs), 1 read-only. Its fields start empty.
class KIVStrangerCardDetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVStrangerCardDetailViewController(QWidget *parent = nullptr);

    ContactsCardDetail contactsCardInfo;
    int operationFlag = 0;

    // The rows' labels, "姓名" to "网址".
    static const QStringList &rowLabels();

    TableView *tableView() const { return m_tableView; }
    int editFlag() const { return m_editFlag; }
    // The input view of a row on screen (a line edit or a text edit), or nullptr.
    QWidget *inputAt(int row) const;

    void finishBtnClicked();

    int numberOfRows(TableView *, int) override { return int(rowLabels().size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return 10; }
    double heightForFooter(TableView *, int) override { return m_editFlag == 1 ? 70 : 10; }
    QWidget *viewForFooter(TableView *, int) override;

protected:
    void viewDidLoad() override;

private:
    int textHeight(int row) const;

    TableView *m_tableView = nullptr;
    QStringList m_values;
    int m_editFlag = 0;
};
