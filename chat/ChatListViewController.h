#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "im/ImChatListener.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "shell/ShellScreens.h"

class ChatListCell;
class IMSearchBar;
class IMSearchDisplayController;
class ImChatManager;
class MiniUserCache;
class MiniUsers;

// The messages tab. Logged in: the conversations, newest first, with a search bar above,
// pull to refresh, swipe to delete and a red header while the IM connection is lost; a row
// opens its chat. Logged out: a placeholder with "注册" and "登录".
class ChatListViewController : public ViewController,
                               public LoginDependentScreen,
                               public ChatListScreen,
                               public ImChatListener,
                               public TableViewDataSource,
                               public TableViewDelegate
{
public:
    explicit ChatListViewController(QWidget *parent = nullptr);
    ~ChatListViewController() override;

    // LoginDependentScreen
    void checkAndSetupSubviews() override;
    // ChatListScreen
    void refreshDataSource() override;
    void networkChanged(ImConnectionState state) override;
    void isConnect(bool connected) override;

    const QList<ImConversation> &dataSource() const { return m_dataSource; }
    QStringList tempDataSource() const { return m_tempDataSource; }
    const QList<ImConversation> &searchResults() const { return m_searchResults; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    TableView *tableView() const { return m_tableView; }
    IMSearchDisplayController *searchController() const { return m_searchController.get(); }
    bool isShowingNetworkState() const { return m_networkDown; }
    bool isLoggedInFace() const { return m_loggedInFace; }
    // Searching, as typing in the search bar does.
    void searchTextDidChange(const QString &text);
    // As a tap on a row of the search results.
    void didSelectSearchResult(int row);

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *, int) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    bool canEditRow(TableView *, const IndexPath &) override { return true; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    // ImChatListener
    void didUnreadMessagesCountChanged() override { refreshDataSource(); }
    void didUpdateGroupList(const QList<ImGroup> &, const ImError &) override { refreshDataSource(); }
    void didReceiveOfflineMessages(const QList<ImMessage> &) override { refreshDataSource(); }
    void didFinishedReceiveOfflineMessages() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupBeforeLoginSubview();
    void setupAfterLoginSubview();
    void buildLoggedInViews();
    void layoutLoggedInViews();
    void registerNotifications();
    void unregisterNotifications();
    void updateNetworkHeader();
    QWidget *makeNetworkStateView();
    void fillCell(ChatListCell *cell, const ImConversation &conversation, const QString &name, const QString &url,
                  const QString &placeholder);
    void openConversation(const ImConversation &conversation, const QString &title);
    void cancelSearch();
    ImChatManager &chatManager() const;
    // The names of the rows: the mini-user table, read again only after it changed.
    const MiniUsers &users();

    QList<ImConversation> m_dataSource;
    QStringList m_tempDataSource;
    QList<ImConversation> m_searchResults;
    QPointer<QWidget> m_loggedOutView;
    QPointer<QWidget> m_loggedInView;
    IMSearchBar *m_searchBar = nullptr;
    TableView *m_tableView = nullptr;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
    std::unique_ptr<MiniUserCache> m_users;
    bool m_networkDown = false;
    bool m_loggedInFace = false;
    bool m_listening = false;
};
