#pragma once

#include <QVariant>

#include "cards/ContactCard.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class ImageView;
class QPushButton;
class QScrollArea;

// "名片详情": a contact's card (header with avatar or card photo, then one section per kind of
// contact data), the frequent-contact toggle under it, the "更多" menu (card groups, the
// person's page) and in mode 0 the toolbar to chat and open the exhibitor page. The page
// scrolls when the card is taller than the screen. Mode 2 loads a user's card first.
class KIVContactsCardDetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVContactsCardDetailViewController(QWidget *parent = nullptr);
    ~KIVContactsCardDetailViewController() override;

    // A number compared by value: 0 and 1 as the openers set it, anything else (or none)
    // mode 2.
    QVariant operationFlag;
    QVariant userId; // mode 2 only
    void setContactsDetail(const ContactsDetail &contact) { m_contact = contact; }
    const ContactsDetail &contactsDetail() const { return m_contact; }
    int mode() const;

    const ContactCard &card() const { return m_card; }
    bool isRecentContact() const { return m_isRecentContact; }
    TableView *tableView() const { return m_tableView; }
    QPushButton *addToRecentContactsBtn() const { return m_recentButton; }
    QWidget *toolBarView() const { return m_toolBar; }
    QScrollArea *scrollView() const { return m_scroll; }
    ImageView *avatarView() const { return m_avatar; }

    void rightBarBtnClicked();
    void addToRecentContactsBtnClicked();
    void toolBarBtn01Clicked();
    void toolBarBtn02Clicked();
    void showAvatar();

    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override { return indexPath.section == 0 ? 84 : 30; }
    double heightForHeader(TableView *, int) override { return 0.01; }
    double heightForFooter(TableView *, int) override { return 0.01; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void buildAllView();
    void buildToolbarView();
    void updateRecentTitle();
    TableViewCell *headerCell();
    void openGroupAssignment();
    void openPersonDetail();
    void netRequestGetUserCard();
    void netRequestReceiveContacts();
    void netRequestMoveContacts(const QString &groupIds);

    ContactsDetail m_contact;
    ContactCard m_card;
    bool m_isRecentContact = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_page = nullptr;
    TableView *m_tableView = nullptr;
    QPushButton *m_recentButton = nullptr;
    QWidget *m_toolBar = nullptr;
    ImageView *m_avatar = nullptr;
};
