// Partners the mini-user table does not name (met through a card, or writing from a device of
// their own without their identity) show under their back-end name and avatar in the messages
// tab, its search and the chat screen: on the embedded IM service and over XMPP.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/FeatureScreens.h"
#include "tests/app/AppWalkFixture.h"
#include "chat/ChatListCell.h"
#include "chat/ChatListViewController.h"
#include "chat/ChatStyle.h"
#include "chat/ChatViewController.h"
#include "chat/IMMessageToolBar.h"
#include "chat/XHMessageTextView.h"
#include "core/model/TableRecords.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "core/util/CredentialCipher.h"
#include "im/ImChatManager.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "im/xmpp/XmppImClient.h"
#include "imcontacts/ContactsViewController.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "support/Finger.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"
#include "support/TypedLogin.h"
#include "support/VisibleButton.h"
#include "tests/im_xmpp/FakeXmppServer.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/XXTabBarView.h"

namespace {

// Each test launches a whole AppDelegate, logs in by tapping through the messages tab, brings a
// conversation into being and then polls its list row until text and picture are right. The second
// measure is how often the back end was asked for names, counted under the action below: both
// walks on the embedded service read it once the names are in and compare it again after redraws
// and further use. The IM service is chosen before the AppDelegate is constructed, because launch
// and login already work with the shared client.
const QString kPartnerNamesAction = QStringLiteral("/app/listUserByIds");

// The shot lands in a gallery folder beside the test binary's own, so a binary in build/tests
// writes build/gallery/walk_names_1_list.png for "1_list". The result of the save is not checked,
// so a missing picture does not fail a walk.
void partnerNamesShot(QWidget *window, const QString &name)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
    QDir().mkpath(dir);
    window->grab().save(dir + QStringLiteral("/walk_names_") + name + QStringLiteral(".png"));
}

// The position in the data source doubles as the row in section 0. Gives null when there is no
// such conversation or no ChatListCell for it. Callers look the row up again on each poll instead
// of keeping the cell, as a refresh may change which cell stands for the partner.
ChatListCell *partnerNamesRow(ChatListViewController *tab, const QString &chatter)
{
    for (int i = 0; i < tab->dataSource().size(); ++i)
        if (tab->dataSource().at(i).chatter == chatter)
            return dynamic_cast<ChatListCell *>(tab->tableView()->cellForRow({0, i}));
    return nullptr;
}

// The row shows the name and, when the partner has a picture, shows it in place of the default.
bool partnerNamesRowShows(ChatListViewController *tab, const QString &chatter, const QString &name,
                          const QString &avatarPath)
{
    ChatListCell *cell = partnerNamesRow(tab, chatter);
    if (!cell || cell->textLabel()->text() != name)
        return false;
    // An empty path means that only the name matters, as for partner 1025 below.
    if (avatarPath.isEmpty())
        return true;
    // Only the end of the URL is compared, since the front part is the base address of the back
    // end started for the test. A matching URL does not prove that a picture arrived, so the image
    // must also be there and differ from the default icon.
    return cell->imageView()->loadingUrl().endsWith(avatarPath) && !cell->imageView()->image().isNull()
           && cell->imageView()->image() != ChatStyle::image(QStringLiteral("icon_user_default"));
}

} // namespace

class ChatPartnerNamesWalkTest : public AppWalkFixture
{
protected:
    // Closes the home tab's reward pop-up, as a person would.
    void closePresented(MainViewController *main)
    {
        // The pop-up comes with a reply, so looking for it before the replies are in could miss it
        // and let it cover the screen during later taps.
        waitForReplies();
        if (ViewController *presented = main->navigationController()->presentedViewController())
            presented->dismissViewController(false);
        waitUntil([&] { return !main->navigationController()->presentedViewController(); });
    }

    // Opens the messages tab and taps its "登录"; the login screen is filled and sent.
    ChatListViewController *typeLoginFromTheTab(AppDelegate &delegate)
    {
        MainViewController *main = delegate.mainController();
        closePresented(main);
        QTest::mouseClick(main->tabBarView()->tabBarButtons().at(1), Qt::LeftButton);
        // Failures return null instead of asserting: GoogleTest's ASSERT macros work only in
        // functions returning void. The callers turn the null into a failed ASSERT_NE.
        if (!waitUntil([&] { return visibleButton(main->chatListVC(), QStringLiteral("登录")) != nullptr; }))
            return nullptr;
        QTest::mouseClick(visibleButton(main->chatListVC(), QStringLiteral("登录")), Qt::LeftButton);
        if (!waitUntil([&] {
                return dynamic_cast<LoginViewController *>(main->navigationController()->topViewController()) != nullptr;
            }))
            return nullptr;
        typeLoginAndTap(static_cast<LoginViewController *>(main->navigationController()->topViewController()));
        // Returns as soon as the login is sent, not when it succeeds. The embedded walks go on
        // with waitForLogin, while the XMPP walk must first play the server's side of the login.
        return dynamic_cast<ChatListViewController *>(main->chatListVC());
    }

    bool waitForLogin(ChatListViewController *tab)
    {
        // Two separate states: the account flag turns 1 first, then the tab has to switch to its
        // logged-in face. Waiting for the flag alone could let a walk touch the tab while it still
        // offers the login button.
        return waitUntil([] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1; }, 10000)
            && waitUntil([&] { return tab->isLoggedInFace(); });
    }

};

TEST_F(ChatPartnerNamesWalkTest, AChatFromACardIsNamedInTheListItsSearchAndItsTitleAfterARestart)
{
    useEmbeddedService();
    service->registerUser(QStringLiteral("2006"), QStringLiteral("2006-pw"));
    {
        // This scope ends the first run: the delegate and its screens are destroyed before the
        // client is replaced for the restart below.
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        PhoneWindow *window = delegate.window();
        MainViewController *main = delegate.mainController();
        NavigationController *navigation = main->navigationController();
        ChatListViewController *tab = typeLoginFromTheTab(delegate);
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(waitForLogin(tab)) << alerts->messages().join('|').toStdString();

        // 通讯录 → 吴十's card → 发消息: the chat is titled from the card.
        closePresented(main);
        QTest::mouseClick(main->tabBarView()->tabBarButtons().at(2), Qt::LeftButton);
        auto *contacts = dynamic_cast<ContactsViewController *>(main->contactsVC());
        ASSERT_NE(contacts, nullptr);
        TableViewCell *wu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Read again on every pass, because the table may not exist yet or may still replace
            // its cells while contacts load. The pointer left by the last pass is the one tapped.
            wu = contacts->tableView() ? contacts->tableView()->cellForRow({1, 0}) : nullptr;
            return wu && wu->isVisible() && !wu->findChildren<QLabel *>().isEmpty()
                   && std::any_of(wu->findChildren<QLabel *>().cbegin(), wu->findChildren<QLabel *>().cend(),
                                  [](const QLabel *l) { return l->text().startsWith(QStringLiteral("吴十")); });
        }, 10000));
        // Qt gives keyboard focus only to widgets of the active window, and a message is typed
        // further down.
        window->activateWindow();
        Finger finger(window);
        finger.tap(wu);
        QPushButton *message = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (message = visibleButton(navigation->topViewController(), QStringLiteral("发消息"))); }));
        QTest::mouseClick(message, Qt::LeftButton);
        ChatViewController *chat = nullptr;
        // The cast yields null until the chat screen is on top, so this waits for the push and
        // fetches the pointer in one step.
        ASSERT_TRUE(waitUntil([&] { return (chat = dynamic_cast<ChatViewController *>(navigation->topViewController())); }));
        EXPECT_EQ(chat->title(), QStringLiteral("吴十"));
        XHMessageTextView *field = chat->chatToolBar()->inputTextView();
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("hi"));
        QTest::keyClick(field, Qt::Key_Return);
        // The sent message is what gives the messages tab a conversation to list later.
        ASSERT_TRUE(waitUntil([&] { return chat->messages().size() == 1; }));

        // Back twice, then 消息: the row carries the name and the avatar of the back end.
        QTest::mouseClick(navigation->navigationBar()->backButton(), Qt::LeftButton);
        // The stack holds three screens here: tabs, card and chat. The first tap on back leaves 2
        // and the second leaves 1; waiting in between keeps the second tap from falling into the
        // first pop.
        ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 2; }));
        QTest::mouseClick(navigation->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 1; }));
        QTest::mouseClick(main->tabBarView()->tabBarButtons().at(1), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return partnerNamesRowShows(tab, QStringLiteral("2006"), QStringLiteral("吴十"), QStringLiteral("upload/avatar/2006.png"));
        }, 10000));
        partnerNamesShot(window, QStringLiteral("1_list"));
        // One request named the partner, and redraws ask nothing more.
        const int asked = backend.requestCount(kPartnerNamesAction);
        // The count is taken only after the row is complete, so the request that named the partner
        // is in it. The comparison at the end of this run then covers two refreshes, the search
        // and two openings of the chat; a name asked for again would make it 2 or more.
        EXPECT_EQ(asked, 1);
        tab->refreshDataSource();
        tab->refreshDataSource();

        // The search finds the conversation by the name, and its row opens the chat under it.
        QTest::mouseClick(tab->searchBar()->textField(), Qt::LeftButton);
        // The character has no Qt key code, so the event carries it as text with Key_unknown
        // instead of going through keyClicks.
        QTest::sendKeyEvent(QTest::Click, tab->searchBar()->textField(), Qt::Key_unknown, QStringLiteral("吴"), Qt::NoModifier);
        ASSERT_TRUE(waitUntil([&] { return tab->searchResults().size() == 1; }));
        EXPECT_EQ(tab->searchResults().first().chatter, QStringLiteral("2006"));
        TableView *results = tab->searchController()->searchResultsTableView();
        ASSERT_TRUE(waitUntil([&] { return results->cellForRow({0, 0}) && results->cellForRow({0, 0})->isVisible(); }));
        Finger(window).tap(results->cellForRow({0, 0}));
        // Until the new screen is on top, the cast sets chat to null, so the pointer to the screen
        // popped earlier is not used by mistake.
        ASSERT_TRUE(waitUntil([&] { return (chat = dynamic_cast<ChatViewController *>(navigation->topViewController())); }));
        EXPECT_EQ(chat->title(), QStringLiteral("吴十"));
        QTest::mouseClick(navigation->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 1; }));

        // A tap on the row opens it under the name too.
        Finger(window).tap(partnerNamesRow(tab, QStringLiteral("2006")));
        ASSERT_TRUE(waitUntil([&] { return (chat = dynamic_cast<ChatViewController *>(navigation->topViewController())); }));
        EXPECT_EQ(chat->title(), QStringLiteral("吴十"));
        EXPECT_EQ(backend.requestCount(kPartnerNamesAction), asked);
    }
    // The app starts again, on the same data: the name was kept, nothing is asked.
    backend.clearRequests();
    // Dropping the old client first keeps two clients from being open on the same folder at once;
    // building the new one inside a single setShared call would overlap them. The service itself
    // lives on, and with it the accounts.
    ImClient::setShared(nullptr);
    ImClient::setShared(std::make_unique<LocalImClient>(*service, dir.filePath(QStringLiteral("client"))));
    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        MainViewController *main = delegate.mainController();
        closePresented(main);
        // Nothing is typed in this run: the launch has to restore the session from what the first
        // run stored.
        ASSERT_TRUE(waitUntil([] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1; }, 10000));
        QTest::mouseClick(main->tabBarView()->tabBarButtons().at(1), Qt::LeftButton);
        auto *tab = dynamic_cast<ChatListViewController *>(main->chatListVC());
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(waitUntil([&] {
            return partnerNamesRowShows(tab, QStringLiteral("2006"), QStringLiteral("吴十"), QStringLiteral("upload/avatar/2006.png"));
        }, 10000));
        // The counter was cleared before the restart, so 0 means that the name shown came from
        // local storage.
        EXPECT_EQ(backend.requestCount(kPartnerNamesAction), 0);
    }
    EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
}

TEST_F(ChatPartnerNamesWalkTest, PartnersWritingWithoutTheirIdentityAreNamedOnceUnknownOnesKeepTheirId)
{
    useEmbeddedService();
    AppDelegate delegate;
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
    ChatListViewController *tab = typeLoginFromTheTab(delegate);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitForLogin(tab)) << alerts->messages().join('|').toStdString();

    // 李四 (an account), 钱七 (a sample person) and 4242 (nobody) write from devices of their
    // own, without their identity in the messages.
    std::vector<std::unique_ptr<LocalImClient>> devices;
    // Every partner gets an account and a client folder of its own, such as device-1025, so the
    // three devices share nothing but the service.
    for (const QString &name : {QStringLiteral("1025"), QStringLiteral("2003"), QStringLiteral("4242")}) {
        service->registerUser(name, name + QStringLiteral("-pw"));
        devices.push_back(std::make_unique<LocalImClient>(*service, dir.filePath(QStringLiteral("device-") + name)));
        bool done = false;
        // The callback sets done on an error as well, so the wait only shows that the login has
        // ended. A refused login would surface later, as a row that does not appear.
        devices.back()->login(name, name + QStringLiteral("-pw"), [&](const QVariantMap &, const ImError &) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        devices.back()->chatManager().sendMessage(
            ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat, ImMessageBody::textBody(QStringLiteral("你好")), {}));
    }
    ASSERT_TRUE(waitUntil([&] {
        return partnerNamesRowShows(tab, QStringLiteral("1025"), QStringLiteral("李四"), QString())
               && partnerNamesRowShows(tab, QStringLiteral("2003"), QStringLiteral("钱七"), QStringLiteral("upload/avatar/2003.png"));
    }, 10000));
    ASSERT_TRUE(waitUntil([&] { return partnerNamesRow(tab, QStringLiteral("4242")) != nullptr; }));
    // The back end knows nobody under this id, so the id itself has to stay as the row's text.
    EXPECT_EQ(partnerNamesRow(tab, QStringLiteral("4242"))->textLabel()->text(), QStringLiteral("4242"));
    partnerNamesShot(delegate.window(), QStringLiteral("2_arrivals"));

    // More messages and redraws ask the back end nothing more about anyone, 4242 included.
    const int asked = backend.requestCount(kPartnerNamesAction);
    // Three partners need at most one request each, and arrivals close together may share one. A
    // fourth request would mean that somebody was asked about twice.
    EXPECT_LE(asked, 3);
    EXPECT_GE(asked, 1);
    for (const auto &device : devices)
        device->chatManager().sendMessage(
            ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat, ImMessageBody::textBody(QStringLiteral("在吗")), {}));
    // One unread message from each round makes 2, as the chat is not opened in between. 4242 sends
    // last, so its count shows that the second round has reached the list.
    ASSERT_TRUE(waitUntil([&] {
        ChatListCell *cell = partnerNamesRow(tab, QStringLiteral("4242"));
        return cell && cell->unreadCount() == 2;
    }));
    tab->refreshDataSource();
    // Gives a request set off by the refresh time to run, so that the count below would include
    // it.
    waitForReplies();
    EXPECT_EQ(backend.requestCount(kPartnerNamesAction), asked);
    EXPECT_EQ(partnerNamesRow(tab, QStringLiteral("4242"))->textLabel()->text(), QStringLiteral("4242"));

    // A chat opened for someone the table does not name (a notification's chat) takes the
    // name once the back end gives it.
    MainViewController *main = delegate.mainController();
    main->didReceiveLocalNotification({{QStringLiteral("ConversationChatter"), QStringLiteral("2005")},
                                       {QStringLiteral("MessageType"), 0}});
    ChatViewController *chat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (chat = dynamic_cast<ChatViewController *>(main->navigationController()->topViewController()));
    }));
    EXPECT_EQ(chat->chatter(), QStringLiteral("2005"));
    ASSERT_TRUE(waitUntil([&] { return chat->title() == QStringLiteral("周九"); })) << chat->title().toStdString();
    EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
}

// The test plays the server itself, on the same thread as the app. Plain waits would leave the
// client's requests unanswered, so after the login every wait goes through answerRequests.
TEST_F(ChatPartnerNamesWalkTest, APartnerWritingOverXmppIsNamedInTheList)
{
    // A scripted XMPP server: 吴十 writes from an ordinary client, with no identity of the app's.
    FakeXmppServer server;
    ImClient::setShared(std::make_unique<XmppImClient>(server.clientConfig(), dir.filePath(QStringLiteral("xmpp"))));

    AppDelegate delegate;
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
    ChatListViewController *tab = typeLoginFromTheTab(delegate);
    ASSERT_NE(tab, nullptr);
    // The back end provisions the chat account with the enciphered login name and password.
    ASSERT_TRUE(server.accept(10000));
    // The enciphered text is the login name followed directly by the password, with no separator.
    ASSERT_TRUE(server.login(CredentialCipher::encrypt(QStringLiteral("13800000000123456")), false));
    // Whatever the client asks after the login gets an empty answer or a refusal.
    auto answerRequests = [&](const std::function<bool()> &until) {
        // The condition is tested before each read, and a read that brings nothing still uses up a
        // round, so a silent client ends the loop after 200 rounds.
        for (int i = 0; i < 200 && !until(); ++i) {
            const QByteArray iq = server.nextIq(100);
            if (iq.isEmpty())
                continue;
            // XMPP pairs a reply with its request by id, so the id is echoed unchanged.
            const QByteArray id = FakeXmppServer::attributeOf(iq, "id");
            const QByteArray to = FakeXmppServer::attributeOf(iq, "to");
            // A reply has to come from the address the request was sent to. A request without "to"
            // goes to the user's own account, and its reply may leave "from" out.
            const QByteArray from = to.isEmpty() ? QByteArray() : " from='" + to + "'";
            if (iq.contains("urn:xmpp:ping") || iq.contains("urn:xmpp:carbons"))
                server.write("<iq type='result' id='" + id + "'" + from + "/>");
            else if (iq.contains("urn:xmpp:mam:2"))
                server.write("<iq type='result' id='" + id + "'" + from
                             + "><fin xmlns='urn:xmpp:mam:2' complete='true'><set xmlns='http://jabber.org/protocol/rsm'/></fin></iq>");
            else
                server.write("<iq type='error' id='" + id + "'" + from
                             + "><error type='cancel'><service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        }
        // Tested once more, since the last round may have been the one that made it true.
        return until();
    };
    // The same two conditions as in waitForLogin, checked while the server keeps answering.
    ASSERT_TRUE(answerRequests([&] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1 && tab->isLoggedInFace(); }))
        << alerts->messages().join('|').toStdString();
    server.write("<message from='2006@exh.test/laptop' to='1024@exh.test' type='chat' id='w1'><body>你好</body></message>");
    ASSERT_TRUE(answerRequests([&] {
        return partnerNamesRowShows(tab, QStringLiteral("2006"), QStringLiteral("吴十"), QStringLiteral("upload/avatar/2006.png"));
    })) << (partnerNamesRow(tab, QStringLiteral("2006")) ? partnerNamesRow(tab, QStringLiteral("2006"))->textLabel()->text().toStdString()
                                                          : std::string("no row"));
    EXPECT_EQ(backend.requestCount(kPartnerNamesAction), 1);
    partnerNamesShot(delegate.window(), QStringLiteral("3_xmpp"));
}
