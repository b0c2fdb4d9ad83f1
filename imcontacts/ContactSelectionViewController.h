#pragma once

#include <QList>
#include <QStringList>

#include <memory>

#include "core/model/TableRecords.h"
#include "imcontacts/IMChooseViewController.h"

class IMSearchBar;
class IMSearchDisplayController;
class QPushButton;
class QScrollArea;
class QWidget;

// Picks business-card contacts as IM users for a group. Members already in the group
// (the blocked names) show ticked, cannot be unticked and are not returned. The delegate
// receives the IM user names (user ids in decimal) in the order picked.
class ContactSelectionViewController : public IMChooseViewController
{
    Q_OBJECT
public:
    explicit ContactSelectionViewController(const QStringList &blockSelectedUsernames = {}, QWidget *parent = nullptr);
    ~ContactSelectionViewController() override;

    const QList<ContactsDetail> &contactsSource() const { return m_contactsSource; }
    const QList<ContactsDetail> &selectedContacts() const { return m_selectedContacts; }
    QStringList blockSelectedUsernames() const { return m_blockSelectedUsernames; }
    bool isBlockUsername(const QString &username) const;
    QPushButton *doneButton() const { return m_doneButton; }
    QWidget *footerStrip() const { return m_footerStrip; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    IMSearchDisplayController *searchController() const { return m_searchController.get(); }
    // A tap on a search result: picks the contact, or unpicks it unless it is a member.
    void toggleSearchResult(int row);

    void loadDataSource() override;
    void doneAction() override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;
    void pick(const IndexPath &indexPath) override;
    void unpick(const IndexPath &indexPath) override;

private:
    const ContactsDetail *contactAt(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathOf(const QString &username) const;
    void refreshFooter();
    void setUpSearch();
    bool isSelected(const ContactsDetail &contact) const;
    void layoutFooter();

    QList<ContactsDetail> m_contactsSource;
    QList<ContactsDetail> m_selectedContacts;
    QStringList m_blockSelectedUsernames;
    QWidget *m_footer = nullptr;
    QScrollArea *m_footerScroll = nullptr;
    QWidget *m_footerStrip = nullptr;
    QPushButton *m_doneButton = nullptr;
    IMSearchBar *m_searchBar = nullptr;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
};
