#pragma once

#include <QPointer>

#include <optional>

#include "core/model/UserRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "shell/ShellScreens.h"
#include "shell/me/MeDelegates.h"
#include "shell/me/MeHud.h"

class ImageView;
class QPushButton;

// The "me" tab: logged out a prompt with "登录" and "注册"; logged in the user's header row
// and the menu (follows, tickets, customer service, management, settings, about). Loads the
// user's own data with "getMyInfo" and keeps the profile in the session values.
class KIVProfileViewController : public ViewController,
                                 public LoginDependentScreen,
                                 public KIVUserInfoMeViewControllerDelegate,
                                 public KIVSettingsViewControllerDelegate,
                                 public TableViewDataSource,
                                 public TableViewDelegate
{
public:
    explicit KIVProfileViewController(QWidget *parent = nullptr);
    ~KIVProfileViewController() override;

    void checkAndSetupSubviews() override;
    void setupBeforeLoginSubview();
    void setupAfterLoginSubview();
    void netRequestGetMyInfo();
    void loginBtnClicked();
    void registerBtnClicked();
    void showAvatar(QPushButton *avatarButton);
    void loadLocalData();

    void updateHeadIconSuccess(const QString &avatarPath) override;
    void updateUserInfoMeSuccess() override { netRequestGetMyInfo(); }
    void clearUserInfoMeSuccess() override { netRequestGetMyInfo(); }

    const std::optional<UserDetail> &meUserInfo() const { return m_meUserInfo; }
    QString avatarUrlSeg() const { return m_avatarUrlSeg; }
    TableView *tableView() const { return m_tableView; }
    // Whether the menu has the "管理" row (the enterprise hosts or exhibits).
    static bool showsManagement();
    // The menu's row texts, in order.
    static QStringList menuTitles();

    // Table.
    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return 12; }
    double heightForFooter(TableView *, int) override { return 0.01; }
    void didSelectRow(TableView *, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void clearFace();
    TableViewCell *headerCell();
    void push(ViewController *screen);

    std::optional<UserDetail> m_meUserInfo;
    QString m_avatarUrlSeg;
    QPointer<TableView> m_tableView;
    HudSettings m_hud;
    bool m_loading = false;
};
