#include "shell/MainViewController.h"

#include <QEvent>
#include <QIcon>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

#include "chat/ChatListRows.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/ImCallManager.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/NotificationCenter.h"
#include "platform/StartTrace.h"
#include "platform/widgets/FirstContentScreen.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TimerSource.h"
#include "shell/DesktopServices.h"
#include "shell/PendingApplyList.h"
#include "shell/ShellScreens.h"
#include "shell/ShellTexts.h"
#include "ui/BHBPopView.h"

Q_LOGGING_CATEGORY(lcMain, "exh.main")

namespace {

MainViewController::ComposeMenu &composeMenu()
{
    static MainViewController::ComposeMenu menu = [](QWidget *host, const QList<QPair<QString, QString>> &entries,
                                                     std::function<void(int)> select) {
        QList<BHBItem> items;
        for (const auto &[title, icon] : entries)
            items << BHBItem::initWithTitle(title, icon);
        BHBPopView::showToView(host, items, [select](const BHBItem &item, int index) {
            qCInfo(lcMain).noquote() << QStringLiteral("%1,选中%2").arg(index).arg(item.title);
            select(index);
        });
    };
    return menu;
}

std::optional<QString> badgeText(int count)
{
    if (count > 0)
        return QString::number(count);
    return std::nullopt;
}

} // namespace

MainViewController::MainViewController(QWidget *parent)
    : TabBarController(parent)
{
    setObjectName(QStringLiteral("mainController"));
}

MainViewController::~MainViewController()
{
    unregisterNotifications();
}

void MainViewController::setComposeMenu(ComposeMenu menu)
{
    composeMenu() = std::move(menu);
}

void MainViewController::viewDidLoad()
{
    registerNotifications();
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("setupUntreatedApplyCount"),
                       [this](const Notification &) { setupUntreatedApplyCount(); });
    center.addObserver(this, QStringLiteral("callOutWithChatter"),
                       [this](const Notification &n) { callOutWithChatter(n); });
    center.addObserver(this, QStringLiteral("callControllerClose"),
                       [this](const Notification &) { callControllerClose(); });
    setupTabBarView();
    setupAllChildViewControllers();
    setupBarItems();
    setSelectedIndex(0);
    showBarItemsForTab(0);
    setupUnreadMessageCount();
    setupUntreatedApplyCount();
}

void MainViewController::viewWillAppear(bool)
{
    // Only the custom bar shows and takes touches.
    setTabButtonsHidden(true);
}

void MainViewController::resizeEvent(QResizeEvent *event)
{
    TabBarController::resizeEvent(event);
    if (m_tabBarView)
        m_tabBarView->setGeometry(tabBar()->rect());
}

void MainViewController::setupTabBarView()
{
    m_tabBarView = new XXTabBarView(tabBar());
    m_tabBarView->setObjectName(QStringLiteral("tabBarView"));
    m_tabBarView->setGeometry(tabBar()->rect());
    m_tabBarView->setDelegate(this);
    m_tabBarView->show();
}

void MainViewController::setupAllChildViewControllers()
{
    m_building = true;
    m_findingVC = ShellScreens::exhibitionHome();
    setupChildViewController(m_findingVC, QStringLiteral("找"), QStringLiteral("icon_tabbar_01.png"),
                             QStringLiteral("icon_tabbar_hl_01.png"));
    m_chatListVC = ShellScreens::chatList();
    setupChildViewController(m_chatListVC, QStringLiteral("消息"), QStringLiteral("icon_tabbar_03"),
                             QStringLiteral("icon_tabbar_hl_03"));
    m_contactsVC = ShellScreens::contacts();
    setupChildViewController(m_contactsVC, QStringLiteral("通讯录"), QStringLiteral("icon_tabbar_02"),
                             QStringLiteral("icon_tabbar_hl_02"));
    m_profileVC = ShellScreens::profile();
    setupChildViewController(m_profileVC, QStringLiteral("我"), QStringLiteral("icon_tabbar_04"),
                             QStringLiteral("icon_tabbar_hl_04"));
    m_building = false;
}

void MainViewController::setupChildViewController(ViewController *controller, const QString &title,
                                                  const QString &imageName, const QString &selectedImageName)
{
    controller->setTitle(title);
    TabBarItem *item = controller->tabBarItem();
    item->setTitle(title);
    item->setImage(Resources::image(imageName));
    item->setSelectedImage(Resources::image(selectedImageName));
    addChildViewController(controller);
    m_tabBarView->addTabBarButtonWithItem(item);
}

void MainViewController::setupBarItems()
{
    // The bar sizes a bare button to its text; a holder keeps the full width.
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("searchExhibitionItem"));
    holder->resize(PhoneScreen::width() - 60, 30);
    auto *search = new QPushButton(QStringLiteral(" 搜索与快速筛选展会信息"), holder);
    search->setObjectName(QStringLiteral("searchExhibitionBtn"));
    search->setGeometry(holder->rect());
    search->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("icon_root_search")))));
    search->setStyleSheet(QStringLiteral("QPushButton { background: white; color: lightgray; border: none;"
                                         " text-align: left; font-size: 14px; padding-left: 6px; }"));
    QObject::connect(search, &QPushButton::clicked, this, [this] { ShellScreens::searchExhibition(m_findingVC); });
    holder->hide();
    m_searchExhibitionBtn = search;
}

void MainViewController::showBarItemsForTab(int tag)
{
    NavigationItem &item = navigationItem();
    switch (tag) {
    case 0: {
        item.title.clear();
        BarButtonItem searchItem;
        searchItem.customView = m_searchExhibitionBtn ? m_searchExhibitionBtn->parentWidget() : nullptr;
        BarButtonItem scanItem;
        scanItem.image = Resources::image(QStringLiteral("icon_qrcode_scan_white"));
        scanItem.action = [this] { ShellScreens::qrScanAction(m_findingVC); };
        item.rightItems = {searchItem};
        item.leftItems = {scanItem};
        break;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        static const char *const keys[] = {"title.conversation", "title.addressbook", "title.profile.me", "title.service"};
        item.title = ShellTexts::text(QString::fromLatin1(keys[tag - 1]));
        item.rightItems.clear();
        item.leftItems.clear();
        break;
    }
    default:
        return;
    }
    // An empty title must not fall back to a tab's name.
    setTitle(item.title.isEmpty() ? QStringLiteral(" ") : item.title);
    navigationItemChanged();
}

void MainViewController::tabBarViewDidSelectedButtonFrom(XXTabBarView *, int from, int to)
{
    if (to < 0 || to >= viewControllers().size())
        return;
    readyTab(viewControllers().at(to));
    setSelectedIndex(to);
    // The first button selects itself while the tabs are being built.
    if (!m_building)
        showBarItemsForTab(to);
}

void MainViewController::tabBarViewSendStatus(XXTabBarView *)
{
    qCInfo(lcMain) << "加号按钮被点击";
    NavigationController *navigation = navigationController();
    const QList<QPair<QString, QString>> entries{
        {QStringLiteral("交换名片"), QStringLiteral("icon_main_popview_01")},
        {QStringLiteral("行业热点"), QStringLiteral("icon_main_popview_02")},
        {QStringLiteral("企业论坛"), QStringLiteral("icon_main_popview_03")},
    };
    QPointer<MainViewController> self(this);
    composeMenu()(navigation ? static_cast<QWidget *>(navigation) : window(), entries, [self](int index) {
        if (self)
            self->openComposeEntry(index);
    });
}

void MainViewController::openComposeEntry(int index)
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    ViewController *screen = nullptr;
    switch (index) {
    case 0:
        screen = ScreenRegistry::make(QStringLiteral("KIVContactsActionViewController"));
        break;
    case 1:
        screen = ScreenRegistry::make(QStringLiteral("KIVCompanyNewsRootViewController"), {{QStringLiteral("exhibitionId"), 0}});
        break;
    case 2:
        screen = ScreenRegistry::make(QStringLiteral("KIVForumTypeRootListViewController"));
        break;
    default:
        return;
    }
    navigation->pushViewController(screen, true);
}

void MainViewController::checkAndSetupSubviews()
{
    m_pendingFaces.clear();
    for (ViewController *tab : {m_contactsVC.data(), m_chatListVC.data(), m_profileVC.data()}) {
        if (auto *screen = screenAs<LoginDependentScreen>(tab))
            screen->checkAndSetupSubviews();
    }
    // A logoff tells no conversation change: the badge follows the session here.
    setupUnreadMessageCount();
}

void MainViewController::checkAndSetupSubviewsAtLaunch()
{
    m_pendingFaces.clear();
    for (ViewController *tab : {m_contactsVC.data(), m_chatListVC.data(), m_profileVC.data()}) {
        if (!screenAs<LoginDependentScreen>(tab))
            continue;
        if (tab == selectedViewController())
            screenAs<LoginDependentScreen>(tab)->checkAndSetupSubviews();
        else
            m_pendingFaces << tab;
    }
    // The home's replies come first: the hidden tabs' faces would hold them up.
    if (auto *home = screenAs<FirstContentScreen>(m_findingVC); home && !m_homeShown) {
        m_waitForHome = true;
        QPointer<MainViewController> self(this);
        home->whenFirstContentShown([self] {
            if (!self)
                return;
            self->m_homeShown = true;
            self->releasePendingFaces();
        });
    }
    m_facesReleased = false;
    releasePendingFaces();
}

void MainViewController::releasePendingFaces()
{
    if (!m_painted || m_facesReleased)
        return;
    if (m_waitForHome && !m_homeShown && !m_fallbackDue)
        return;
    m_facesReleased = true;
    if (!m_pendingFaces.isEmpty())
        QTimer::singleShot(0, this, [this] { setupNextPendingFace(); });
}

ViewController *MainViewController::readyTab(ViewController *tab)
{
    if (tab && m_pendingFaces.removeAll(tab) > 0) {
        if (auto *screen = screenAs<LoginDependentScreen>(tab))
            screen->checkAndSetupSubviews();
    }
    return tab;
}

// One tab per turn of the event loop, so that replies that arrive meanwhile are not held up
// by all three.
void MainViewController::setupNextPendingFace()
{
    while (!m_pendingFaces.isEmpty()) {
        ViewController *tab = m_pendingFaces.first();
        if (!tab) {
            m_pendingFaces.removeFirst();
            continue;
        }
        readyTab(tab);
        break;
    }
    if (m_pendingFaces.isEmpty())
        StartTrace::markOnce("hidden-tabs-ready");
    else
        QTimer::singleShot(0, this, [this] { setupNextPendingFace(); });
}

bool MainViewController::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (m_waitForHome && !m_homeShown) {
            Timers::after(this, kFacesFallbackMs, [this] {
                m_fallbackDue = true;
                releasePendingFaces();
            });
        }
        releasePendingFaces();
    }
    return TabBarController::event(event);
}

void MainViewController::setupUnreadMessageCount()
{
    int unread = 0;
    for (const ImConversation &conversation : ImClient::shared().chatManager().conversations())
        unread += conversation.unreadCount;
    if (m_chatListVC)
        m_chatListVC->tabBarItem()->setBadgeValue(badgeText(unread));
    AppBadge::setNumber(unread);
}

void MainViewController::setupUntreatedApplyCount()
{
    if (m_contactsVC)
        m_contactsVC->tabBarItem()->setBadgeValue(badgeText(PendingApplyList::shared().count()));
}

void MainViewController::networkChanged(ImConnectionState state)
{
    if (auto *list = screenAs<ChatListScreen>(readyTab(m_chatListVC)))
        list->networkChanged(state);
}

void MainViewController::hideTopChatImagePicker()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    if (auto *chatScreen = screenAs<ChatScreen>(navigation->topViewController()))
        chatScreen->hideImagePicker();
}

void MainViewController::selectChatListTab()
{
    const QList<XXTabBarButton *> buttons = m_tabBarView ? m_tabBarView->tabBarButtons() : QList<XXTabBarButton *>();
    const int index = int(viewControllers().indexOf(m_chatListVC.data()));
    if (index >= 0 && index < buttons.size())
        m_tabBarView->buttonClick(buttons.at(index));
}

void MainViewController::jumpToChatList()
{
    hideTopChatImagePicker();
    if (NavigationController *navigation = navigationController())
        navigation->popToViewController(this, false);
    selectChatListTab();
}

void MainViewController::didReceiveLocalNotification(const QVariantMap &userInfo)
{
    const QString chatter = userInfo.value(QStringLiteral("ConversationChatter")).toString();
    NavigationController *navigation = navigationController();
    if (chatter.isEmpty() || !navigation) {
        jumpToChatList();
        return;
    }
    hideTopChatImagePicker();
    // A chat with this partner already open stays, with what was above it closed.
    const QList<ViewController *> stack = navigation->viewControllers();
    for (ViewController *screen : stack) {
        if (auto *chatScreen = screenAs<ChatScreen>(screen); chatScreen && chatScreen->chatter() == chatter) {
            navigation->popToViewController(screen, false);
            return;
        }
    }
    const int type = userInfo.value(QStringLiteral("MessageType")).toInt();
    ImConversation conversation;
    conversation.chatter = chatter;
    conversation.type = type == 1 || type == 2 ? ImConversationType(type) : ImConversationType::Chat;
    // A partner without a row is named by the chat screen once the back end answers.
    const QString title = ChatListRows::openTitle(conversation, MiniUsers::loadFor(TableStore::shared(), chatter),
                                                  ImClient::shared().chatManager().groupList());
    navigation->popToViewController(this, false);
    ViewController *chatScreen = ScreenRegistry::make(
        QStringLiteral("ChatViewController"),
        {{QStringLiteral("chatter"), chatter}, {QStringLiteral("conversationType"), int(conversation.type)},
         {QStringLiteral("title"), title.isEmpty() ? chatter : title}});
    navigation->pushViewController(chatScreen, true);
}
