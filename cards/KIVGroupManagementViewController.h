#pragma once

#include <QList>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class QLineEdit;

// "分组管理", presented by the card holder: adds a group through a name alert, renames a
// group in place (every end of an edit sends the name, changed or not) and deletes one
// with the row's delete control. "完成" first ends an edit in progress and then closes once
// that rename was taken.
class KIVGroupManagementViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    static constexpr int kFieldTagBase = 10000;

    explicit KIVGroupManagementViewController(QWidget *parent = nullptr);

    const QList<ContactsGroupDetail> &groups() const { return m_groups; }
    TableView *tableView() const { return m_tableView; }
    int closingFlag() const { return m_closingFlag; }
    // The name field of a row on screen.
    QLineEdit *nameField(int row) const;

    void loadLocalData();
    void addGroupClicked();
    void finishClicked();
    // A name field began or ended its editing (tag = kFieldTagBase + row).
    void nameFieldBeganEditing(int tag);
    void nameFieldEndedEditing(int tag, const QString &text);

    int numberOfRows(TableView *, int) override { return int(m_groups.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    bool canEditRow(TableView *, const IndexPath &) override { return true; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 44; }
    double heightForHeader(TableView *, int) override { return 44; }
    double heightForFooter(TableView *, int) override { return 10; }
    QWidget *viewForHeader(TableView *, int) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void close();
    void netRequestUpdateContactsGroup(int row, const QString &name);
    void netRequestDelContactsGroup(const ContactsGroupDetail &group);

    QList<ContactsGroupDetail> m_groups;
    TableView *m_tableView = nullptr;
    int m_closingFlag = 0;
    int m_editingTag = -1;
};
