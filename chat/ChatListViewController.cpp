/*
 * Runs the messages tab, switching between a logged-out face and a logged-in view by the account's
 * login flag. refreshDataSource copies the manager's conversations, sorted, into m_dataSource and
 * reloads the table, which then asks for its rows through numberOfRows and cellForRow. Typing in
 * the search bar starts a search over the row names, whose matches go into m_searchResults and are
 * drawn by the search controller's own table. The logged-in widgets are built at the first login
 * and afterwards only hidden, so code that can run earlier tests their pointers. Chat events are
 * heard between viewWillAppear and viewWillDisappear, stored names for the object's whole life.
 */
#include "chat/ChatListViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

#include "chat/ChatListCell.h"
#include "chat/ChatListRows.h"
#include "chat/ChatPartnerNames.h"
#include "chat/ChatStyle.h"
#include "chat/MiniUserCache.h"
#include "chat/RobotManager.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "core/util/Clock.h"
#include "core/util/RealtimeSearchUtil.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TabBarController.h"
#include "platform/widgets/StringTable.h"
#include "ui/LoggedOutFace.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcChatList, "exh.chatlist")

namespace {
const QString kListCellId = QStringLiteral("chatListCell");
const QString kResultCellId = QStringLiteral("ChatListCell");
constexpr int kSearchBarHeight = 44;
} // namespace

ChatListViewController::ChatListViewController(QWidget *parent)
    : ViewController(parent)
    , m_users(std::make_unique<MiniUserCache>(TableStore::shared()))
{
    // Names fetched for partners without a row show at once.
    NotificationCenter::defaultCenter().addObserver(this, ChatPartnerNames::storedNotification(),
                                                    [this](const Notification &) {
                                                        // With the logged-out face showing there is no list
                                                        // to update, so the notification is dropped; the
                                                        // next login refreshes anyway.
                                                        if (m_loggedInFace)
                                                            refreshDataSource();
                                                    });
}

ChatListViewController::~ChatListViewController()
{
    // The observer's lambda captures this, so it must be gone before the object is. The chat
    // listener is removed too, in case the screen is destroyed while it is still showing.
    NotificationCenter::defaultCenter().removeObserver(this);
    unregisterNotifications();
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
}

ImChatManager &ChatListViewController::chatManager() const
{
    return ImClient::shared().chatManager();
}

const MiniUsers &ChatListViewController::users()
{
    return m_users->users();
}

void ChatListViewController::viewDidLoad()
{
    // Without auto fill the widget would not paint the palette's window colour set below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    checkAndSetupSubviews();
}

void ChatListViewController::viewWillAppear(bool)
{
    // No chat events are heard while the tab is hidden, so the list is read afresh on return. The
    // login flag of this screen has already been set by viewDidLoad.
    if (m_loggedInFace)
        refreshDataSource();
    registerNotifications();
}

void ChatListViewController::viewWillDisappear(bool)
{
    unregisterNotifications();
}

void ChatListViewController::registerNotifications()
{
    // Unregistering first means that a second appearance without a disappearance between does not
    // add the listener twice.
    unregisterNotifications();
    chatManager().addListener(this);
    m_listening = true;
}

void ChatListViewController::unregisterNotifications()
{
    // m_listening mirrors whether the listener is registered, so this can be called at any time,
    // as the destructor and registerNotifications do, and removes it at most once per
    // registration.
    if (!m_listening)
        return;
    m_listening = false;
    chatManager().removeListener(this);
}

void ChatListViewController::checkAndSetupSubviews()
{
    // Only the value 1 counts as logged in; every other value leads to the logged-out face.
    if (KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1)
        setupAfterLoginSubview();
    else
        setupBeforeLoginSubview();
}

void ChatListViewController::setupBeforeLoginSubview()
{
    m_loggedInFace = false;
    cancelSearch();
    // Hidden, not deleted: m_searchBar and m_tableView are plain pointers to its children and
    // would dangle. The next login shows the same widgets again.
    if (m_loggedInView)
        m_loggedInView->hide();
    // Replaces the face of an earlier call. Deleting a null pointer does nothing, and the QPointer
    // clears itself when its widget is deleted.
    delete m_loggedOutView;
    // This tab anchors its face on the width: 0.57 × W.
    m_loggedOutView = LoggedOutFace::make(
        this, QStringLiteral("icon_message_default"), QStringLiteral("登录后别人给你发送的消息将会显示在这里。"),
        [this] {
            qCInfo(lcChatList) << "loginBtnClicked";
            ScreenRegistry::push(this, QStringLiteral("LoginViewController"),
                                 {{QStringLiteral("previousVC"), ScreenRegistry::object(tabBarController())}});
        },
        [this] {
            qCInfo(lcChatList) << "registerBtnClicked";
            ScreenRegistry::push(this, QStringLiteral("KIVVerifyPhoneNumberViewController"),
                                 {{QStringLiteral("operationFlag"), 1}});
        },
        int(0.57 * PhoneScreen::width()));
}

void ChatListViewController::setupAfterLoginSubview()
{
    m_loggedInFace = true;
    delete m_loggedOutView;
    // Must run before refreshDataSource below, which only reads the conversations the manager
    // already holds.
    chatManager().loadAllConversationsFromDatabase(false);
    if (!m_loggedInView)
        buildLoggedInViews();
    m_loggedInView->show();
    // Resize events that came before the logged-in view was built did not reach it, so its
    // geometry is set here.
    layoutLoggedInViews();
    refreshDataSource();
}

void ChatListViewController::buildLoggedInViews()
{
    m_loggedInView = new QWidget(this);
    m_searchBar = new IMSearchBar(m_loggedInView);
    m_searchBar->setPlaceholder(StringTable::text(QStringLiteral("search")));
    // Searching begins with a tap on the field, not when the tab gets the window's focus.
    m_searchBar->textField()->setFocusPolicy(Qt::ClickFocus);
    m_searchBar->setAutoFillBackground(true);
    QPalette barPalette = m_searchBar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgbF(0.747f, 0.756f, 0.751f));
    m_searchBar->setPalette(barPalette);

    m_tableView = new TableView(TableView::Style::Plain, m_loggedInView);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // refreshDataSource reloads the table before it returns, so the header can be closed straight
    // after. Names still being fetched arrive later through the notification.
    m_tableView->addRefreshHeader([this] {
        refreshDataSource();
        m_tableView->endRefreshing();
    });

    // As a member, the controller is destroyed before the base class deletes the child widgets, so
    // the search bar it was given is still alive at that point.
    m_searchController = std::make_unique<IMSearchDisplayController>(m_searchBar, this);
    if (TableView *results = m_searchController->searchResultsTableView())
        results->setSeparatorsHidden(true);
    m_searchController->setCellForRowAtIndexPathCompletion([this](TableView *table, const IndexPath &indexPath) {
        // The cast relies on this identifier being used for ChatListCell alone in the results
        // table.
        auto *cell = static_cast<ChatListCell *>(table->dequeueReusableCell(kResultCellId));
        if (!cell)
            cell = new ChatListCell(kResultCellId);
        // A row past the end of m_searchResults gets an unfilled cell, because at() must not be
        // called out of range.
        if (indexPath.row < m_searchResults.size()) {
            const ImConversation &conversation = m_searchResults.at(indexPath.row);
            const ChatListRows::Row row = ChatListRows::searchRow(conversation, users(), chatManager().groupList());
            fillCell(cell, conversation, row.name, row.imageURL, row.placeholderImage);
        }
        return cell;
    });
    m_searchController->setHeightForRowAtIndexPathCompletion(
        [](TableView *, const IndexPath &) { return ChatListCell::tableViewHeightForRow(); });
    m_searchController->setDidSelectRowAtIndexPathCompletion(
        [this](TableView *, const IndexPath &indexPath) { didSelectSearchResult(indexPath.row); });
    m_searchBar->onTextChanged = [this](const QString &text) { searchTextDidChange(text); };
    m_searchBar->onSearchButtonClicked = [this] { m_searchBar->textField()->clearFocus(); };
    m_searchBar->onCancelButtonClicked = [this] { cancelSearch(); };
    // The connection may have been reported lost before the table existed. m_networkDown has kept
    // that state, and the header is brought in line with it here.
    updateNetworkHeader();
}

void ChatListViewController::layoutLoggedInViews()
{
    if (!m_loggedInView)
        return;
    m_loggedInView->setGeometry(rect());
    m_searchBar->setGeometry(0, 0, width(), kSearchBarHeight);
    // The table takes what the search bar leaves: a height of 667 gives 623. The lower bound of 0
    // keeps the height from going negative when the screen is shorter than the bar.
    m_tableView->setGeometry(0, kSearchBarHeight, width(), qMax(0, height() - kSearchBarHeight));
}

void ChatListViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutLoggedInViews();
    if (m_loggedOutView)
        m_loggedOutView->setGeometry(rect());
}

void ChatListViewController::refreshDataSource()
{
    // A copy of the manager's list: row numbers in this class refer to it, and it stays as it is
    // until the next refresh, apart from a deleted row.
    m_dataSource = ChatListRows::loadDataSource(chatManager().conversations());
    // Partners the table does not name yet are asked for, all in one request.
    ChatPartnerNames::shared().fetch(ChatPartnerNames::missingPartners(m_dataSource, users()));
    // Null until the first login, while this method can already be called from outside.
    if (m_tableView)
        m_tableView->reloadData();
    hideHud();
}

void ChatListViewController::networkChanged(ImConnectionState state)
{
    // Any state other than Disconnected takes the header away. The flag is stored even when there
    // is no table yet to show it.
    m_networkDown = state == ImConnectionState::Disconnected;
    updateNetworkHeader();
}

void ChatListViewController::isConnect(bool connected)
{
    m_networkDown = !connected;
    updateNetworkHeader();
}

void ChatListViewController::updateNetworkHeader()
{
    if (!m_tableView)
        return;
    // Compares the wanted header with the one in place, so repeated reports of the same state
    // neither rebuild nor reset it. Connection down with a header present is equal and returns;
    // down without one goes on and adds it.
    if (m_networkDown == bool(m_tableView->tableHeaderView()))
        return;
    m_tableView->setTableHeaderView(m_networkDown ? makeNetworkStateView() : nullptr);
}

QWidget *ChatListViewController::makeNetworkStateView()
{
    // The phone width stands in while the viewport has no width. The label starts at 35 and is w -
    // 45 wide, so it ends 10 before the right edge: for 375 it is 330 wide and ends at 365.
    const int w = m_tableView->viewport()->width() > 0 ? m_tableView->viewport()->width() : PhoneScreen::width();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("networkStateView"));
    view->resize(w, 44);
    view->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector limits the tint to this view; a bare rule would also apply
    // to the icon and the label.
    view->setStyleSheet(QStringLiteral("#networkStateView { background-color: rgba(255, 199, 199, 128); }"));
    auto *icon = new ImageView(view);
    icon->setGeometry(10, (44 - 20) / 2, 20, 20);
    icon->setImage(ChatStyle::image(QStringLiteral("messageSendFail")));
    auto *label = plainLabel(view, StringTable::text(QStringLiteral("network.disconnection")));
    label->setGeometry(35, 0, w - 45, 44);
    label->setFont(ChatStyle::systemFont(15));
    label->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
    return view;
}

int ChatListViewController::numberOfRows(TableView *, int)
{
    return int(m_dataSource.size());
}

// Shared by the list and the search results, which differ only in how they choose name and
// pictures. Every value is set on each call, since a reused cell may come from another
// conversation.
void ChatListViewController::fillCell(ChatListCell *cell, const ImConversation &conversation, const QString &name,
                                      const QString &url, const QString &placeholder)
{
    cell->setName(name);
    cell->setImageURL(url, ChatStyle::image(placeholder));
    cell->setDetailMsg(ChatListRows::subTitleMessageByConversation(conversation, RobotManager::sharedInstance()));
    cell->setTime(ChatListRows::lastMessageTimeByConversation(conversation, Clock::system()));
    cell->setUnreadCount(ChatListRows::unreadMessageCountByConversation(conversation));
    cell->setBackgroundColor(Qt::white);
}

TableViewCell *ChatListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<ChatListCell *>(table->dequeueReusableCell(kListCellId));
    if (!cell)
        cell = new ChatListCell(kListCellId);
    // The table still needs a cell for a row that m_dataSource does not have, so an unfilled one
    // is returned, not null.
    if (indexPath.row >= m_dataSource.size())
        return cell;
    const ImConversation &conversation = m_dataSource.at(indexPath.row);
    const ChatListRows::Row row =
        ChatListRows::listRow(conversation, users(), chatManager(), RobotManager::sharedInstance());
    fillCell(cell, conversation, row.name, row.imageURL, row.placeholderImage);
    return cell;
}

double ChatListViewController::heightForRow(TableView *, const IndexPath &)
{
    return ChatListCell::tableViewHeightForRow();
}

void ChatListViewController::commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath)
{
    if (style != CellEditingStyle::Delete || indexPath.row >= m_dataSource.size())
        return;
    const QString chatter = m_dataSource.at(indexPath.row).chatter;
    chatManager().removeConversation(chatter, true, true);
    // The entry leaves m_dataSource before deleteRows, so that numberOfRows already gives the
    // reduced count when the table asks for it.
    m_dataSource.removeAt(indexPath.row);
    table->deleteRows({indexPath});
}

void ChatListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.row >= m_dataSource.size())
        return;
    // Taken by value: a refresh while the chat screen opens would replace m_dataSource, and a
    // reference into it would dangle.
    const ImConversation conversation = m_dataSource.at(indexPath.row);
    openConversation(conversation, ChatListRows::openTitle(conversation, users(), chatManager().groupList()));
}

void ChatListViewController::openConversation(const ImConversation &conversation, const QString &title)
{
    RobotManager &robots = RobotManager::sharedInstance();
    QVariantMap properties{{QStringLiteral("chatter"), conversation.chatter},
                           {QStringLiteral("conversationType"), int(conversation.type)}};
    // Robots open a screen of their own, titled with the robot's nickname; the title passed in is
    // used for other chatters only.
    if (robots.isRobotWithUsername(conversation.chatter)) {
        properties.insert(QStringLiteral("title"), robots.getRobotNickWithUsername(conversation.chatter));
        ScreenRegistry::push(this, QStringLiteral("RobotChatViewController"), properties);
        return;
    }
    properties.insert(QStringLiteral("title"), title);
    ScreenRegistry::push(this, QStringLiteral("ChatViewController"), properties);
}

void ChatListViewController::searchTextDidChange(const QString &text)
{
    // The texts are built anew on every change, so a search covers the rows and names as they are
    // now.
    m_tempDataSource = ChatListRows::searchTexts(m_dataSource, users());
    QVariantList source;
    for (const QString &entry : m_tempDataSource)
        source << entry;
    // The search utility is shared and can outlive this screen, so its callback holds a guarded
    // pointer and does nothing once the screen is gone.
    QPointer<ChatListViewController> guard(this);
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        source, text.isNull() ? QStringLiteral("") : text, QString(), [guard](const QVariantList &rows) {
            if (!guard || !guard->m_searchController)
                return;
            QStringList matched;
            for (const QVariant &row : rows)
                matched << row.toString();
            // Matched against m_dataSource as it is when the answer arrives, not as it was when
            // the search began, so a conversation removed in between is left out.
            guard->m_searchResults =
                ChatListRows::searchResults(matched, guard->m_dataSource, guard->users());
            // The controller's own list gets one chatter per result, in the same order as
            // m_searchResults, so a row number means the same conversation in both. Both must be
            // updated before the results table reloads.
            QVariantList &results = guard->m_searchController->resultsSource();
            results.clear();
            for (const ImConversation &conversation : std::as_const(guard->m_searchResults))
                results << conversation.chatter;
            if (TableView *table = guard->m_searchController->searchResultsTableView())
                table->reloadData();
        });
}

void ChatListViewController::didSelectSearchResult(int row)
{
    // The row is checked at both ends because this method is public and can be called without a
    // tap.
    if (row < 0 || row >= m_searchResults.size())
        return;
    // Copied, because the conversation is still needed after the search has been cancelled and
    // while the chat opens.
    const ImConversation conversation = m_searchResults.at(row);
    if (TableView *table = m_searchController->searchResultsTableView())
        table->deselectRow({0, row}, true);
    const auto user = users().forChatter(conversation.chatter);
    const QString title = user ? user->name : conversation.chatter;
    // The search is closed before the chat is pushed, so coming back shows the full list.
    cancelSearch();
    openConversation(conversation, title);
}

void ChatListViewController::cancelSearch()
{
    // The bar and the controller are null before the first login, and the logged-out setup calls
    // this method then too.
    if (m_searchBar) {
        m_searchBar->setText(QString());
        m_searchBar->textField()->clearFocus();
        m_searchBar->setShowsCancelButton(false);
    }
    // Stopped after the field is cleared, so that a search started by that text change ends as
    // well.
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    if (m_searchController)
        m_searchController->setActive(false);
}

void ChatListViewController::didFinishedReceiveOfflineMessages()
{
    // Only logged: the rows were already refreshed when the offline messages themselves were
    // delivered.
    qCInfo(lcChatList) << StringTable::text(QStringLiteral("message.endReceiveOffine"));
}
