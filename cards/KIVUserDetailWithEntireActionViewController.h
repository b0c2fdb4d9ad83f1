/*
 * Declares a profile screen that acts as its own table's data source and delegate. The user id and
 * operation flag are public fields because the constructor takes only a parent; the factory in
 * registerPeopleScreens fills them in right after creating the screen. The private netRequest
 * methods talk to the back end, and the loaded records and flags are kept as members that the
 * read-only accessors expose.
 */
#pragma once

#include <QPointer>

#include <optional>

#include "core/model/UserRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class QPushButton;

// "个人详情": another user's profile with follow, card exchange, chat, the user's posts and
// organisation. operationFlag 1 (opened from the user's card) hides the card button.
class KIVUserDetailWithEntireActionViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVUserDetailWithEntireActionViewController(QWidget *parent = nullptr);

    int userId = 0;
    int operationFlag = 0;

    TableView *tableView() const { return m_tableView; }
    QPushButton *followButton() const { return m_toolBarBtn02; }
    QPushButton *chatButton() const { return m_toolBarBtn03; }
    const std::optional<UserInfoDetail> &userInfoDetail() const { return m_userInfoDetail; }
    int followFlag() const { return m_followFlag; }
    int checkDetailFlag() const { return m_checkDetailFlag; }

    void toolBarBtn02Clicked();
    void toolBarBtn03Clicked();
    void checkDetailBtn();

    int numberOfSections(TableView *) override { return 2; }
    // The counts are fixed and do not depend on loaded data, so a row can be asked for while
    // m_userInfoDetail is still empty.
    int numberOfRows(TableView *, int section) override { return section == 0 ? 1 : 2; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QString titleForHeader(TableView *, int section) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int section) override { return section == 0 ? 0.01 : 30; }
    double heightForFooter(TableView *, int) override { return 0.01; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void netRequestGetUserInfoDetail();
    void userInfoAnswered(const QJsonObject &reply);
    void netRequestFollowUser(bool follow);
    void netRequestAddContact();
    void loadContactsDetailDataFromDB();
    void buildToolbarView();
    void updateFollowTitle();
    void fillProfile(TableViewCell *cell);

    // Starts as null, like the two buttons below, so the accessors return null until the widgets
    // have been made.
    TableView *m_tableView = nullptr;
    QPushButton *m_toolBarBtn02 = nullptr;
    QPushButton *m_toolBarBtn03 = nullptr;
    // Empty until a profile is stored; callers of userInfoDetail() must test it before reading
    // through it.
    std::optional<UserInfoDetail> m_userInfoDetail;
    std::optional<ContactsDetail> m_cd;
    int m_checkDetailFlag = 0;
    int m_followFlag = 0;
    bool m_followSending = false;
    bool m_unfollowAsking = false; // the confirmation shows
    bool m_exchangeSending = false;
};
