#pragma once

#include <memory>
#include <optional>

#include "cards/CardHolderModel.h"
#include "cards/ContactsDownload.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// "名片夹": the entry to the received applications, the card groups and the contacts filed
// in no shown group by index letter. It shows the local tables each time it appears, then
// downloads the changes and shows them once they are folded in.
class KIVContactsCardListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVContactsCardListViewController(QWidget *parent = nullptr);
    ~KIVContactsCardListViewController() override;

    // What the opener last downloaded; only its org_id is read.
    void setContactsEx(const ContactsEx &contactsEx);
    const std::optional<ContactsEx> &contactsEx() const { return m_contactsEx; }
    const CardHolderModel &model() const { return m_model; }
    TableView *tableView() const { return m_tableView; }

    // Reads the local tables and redraws.
    void loadLocalData();
    void manageGroups();

    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QStringList sectionIndexTitles(TableView *) override;
    int sectionForSectionIndexTitle(TableView *, const QString &, int index) override { return index + 2; }
    bool canEditRow(TableView *, const IndexPath &indexPath) override { return indexPath.section >= 2; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override { return indexPath.section < 2 ? 50 : 80; }
    double heightForHeader(TableView *, int section) override;
    double heightForFooter(TableView *, int) override { return 0.01; }
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void netRequestDelContacts(const ContactsDetail &contact);

    std::optional<ContactsEx> m_contactsEx;
    CardHolderModel m_model;
    ContactsDownload m_download;
    TableView *m_tableView = nullptr;
};
