#pragma once

#include <QPointer>

#include <memory>
#include <optional>

#include "cards/ContactsDownload.h"
#include "im/ImChatListener.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ContactsTabModel.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "shell/ShellScreens.h"

class CardPhotoUpload;
class IMSearchBar;
class IMSearchDisplayController;
class QLabel;
class QProgressBar;

// "通讯录". Logged in: a search bar over the card holder and group rows and the frequent
// contacts by index letter; pulling down downloads the contact changes, a swipe deletes a
// contact on the back end. Logged out: a placeholder with "注册" and "登录".
class ContactsViewController : public ViewController,
                               public LoginDependentScreen,
                               public ContactsScreen,
                               public ImChatListener,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public BaseTableCellDelegate
{
public:
    static constexpr int kSearchBarHeight = 44;

    explicit ContactsViewController(QWidget *parent = nullptr);
    ~ContactsViewController() override;

    // LoginDependentScreen
    void checkAndSetupSubviews() override;
    // ContactsScreen
    void reloadDataSource() override;
    void reloadApplyView() override;
    void reloadGroupView() override;

    // The card-exchange menu when logged in, else the "用户未登录" alert.
    void addFriendAction();
    // Reads the frequent contacts from the local table and redraws.
    void loadLocalData();
    // The pull-to-refresh action: one contact download.
    void loadNewData();
    // As typing in the search bar, and a tap on a search result.
    void searchTextDidChange(const QString &text);
    void didSelectSearchResult(int row);
    void cancelSearch();
    // The contacts menu ("搜    索", "扫一扫", "拍名片", "发起交换名片", "加入交换名片").
    void showMenu();
    void pushMenuItem(const QString &title);
    void takePhotoFromCamera();
    // Deletes an IM friend on the back end (the contact's user id) and locally.
    void netRequestDeleteFriend(const ContactsDetail &contact);

    const ContactsTabModel &model() const { return m_model; }
    const QList<ContactsDetail> &searchResults() const { return m_searchResults; }
    const std::optional<ContactsEx> &contactsEx() const { return m_contactsEx; }
    bool isLoggedInFace() const { return m_loggedInFace; }
    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    IMSearchDisplayController *searchController() const { return m_searchController.get(); }
    QProgressBar *progressView() const;
    QLabel *unapplyCountLabel() const { return m_unapplyCountLabel; }

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView *) override { return int(m_model.sections().size()) + 1; }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QStringList sectionIndexTitles(TableView *) override { return m_model.sectionIndexTitles(); }
    int sectionForSectionIndexTitle(TableView *, const QString &, int index) override { return index + 1; }
    bool canEditRow(TableView *, const IndexPath &indexPath) override { return indexPath.section > 0; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override { return indexPath.section == 0 ? 50 : 80; }
    double heightForHeader(TableView *, int section) override;
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    // BaseTableCellDelegate: a long press on a fixed row does nothing.
    void cellImageViewLongPressAtIndexPath(const IndexPath &) override {}
    // ImChatListener
    void didUpdateBlockedList(const QStringList &) override { reloadDataSource(); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupBeforeLoginSubview();
    void setupAfterLoginSubview();
    void buildLoggedInViews();
    void layoutLoggedInViews();
    void netRequestGetContactsEx();
    void netRequestDeleteUserCardById(int lId);
    void openContact(const ContactsDetail &contact);
    void uploadCardPhoto(const QImage &photo);

    ContactsTabModel m_model;
    ContactsDownload m_download;
    std::optional<ContactsEx> m_contactsEx;
    QList<ContactsDetail> m_searchResults;
    bool m_loggedInFace = false;
    QPointer<QWidget> m_loggedOutView;
    QPointer<QWidget> m_loggedInView;
    IMSearchBar *m_searchBar = nullptr;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
    TableView *m_tableView = nullptr;
    QPointer<QProgressBar> m_progressView;
    QLabel *m_unapplyCountLabel = nullptr;
    std::unique_ptr<CardPhotoUpload> m_upload;
};
