#pragma once

#include <QList>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// "名片分组": files one contact into card groups. The stored groups are listed with a tick
// on each group the contact's text holds; "添加到新分组" adds a group on the spot (ticked at
// once), and "完成" saves the new text and returns once the back end took it. Tokens of
// groups not listed here (the company group "[4]") are kept.
class KIVUserDetailGroupManagementViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVUserDetailGroupManagementViewController(QWidget *parent = nullptr);

    int cdId = 0;
    // As the opener saw it; the save goes by the stored text's own frequent mark.
    bool isRecentContact = false;

    const ContactsDetail &contactsDetail() const { return m_contact; }
    const QList<ContactsGroupDetail> &groups() const { return m_groups; }
    bool isTicked(int row) const { return m_ticks.value(row); }
    TableView *tableView() const { return m_tableView; }

    // Reads the contact, the groups and the ticks again.
    void loadLocalData();
    // The text "完成" sends.
    QString groupIdsText() const;
    void addGroupClicked();
    void finishClicked();

    int numberOfRows(TableView *, int) override { return int(m_groups.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 44; }
    double heightForHeader(TableView *, int) override { return 44; }
    double heightForFooter(TableView *, int) override { return 10; }
    QWidget *viewForHeader(TableView *, int) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void groupAdded(const ContactsGroupDetail &group);

    ContactsDetail m_contact;
    QList<ContactsGroupDetail> m_groups;
    QList<bool> m_ticks;
    TableView *m_tableView = nullptr;
};
