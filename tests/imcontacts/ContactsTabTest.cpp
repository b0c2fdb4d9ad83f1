// The contacts tab: frequent contacts by letter, the download behind the pull, search and
// swipe delete, and the card photo upload.
#include "ContactsTabFixture.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

#include "cards/KIVContactsCardTableViewCell.h"
#include "core/net/HttpUtil.h"
#include "imcontacts/CardPhotoUpload.h"
#include "imcontacts/ContactsTabModel.h"
#include "imcontacts/ContactsViewController.h"
#include "imcontacts/GroupListViewController.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ImageView.h"
#include "support/Finger.h"
#include "support/RequestWaits.h"
#include "tests/support/CapturingServer.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

namespace {

// Flattens the sections into "letter:name" strings in display order, so one comparison checks
// letter, order and name together. Two contacts of the same name stay as two entries.
QStringList lettered(const ContactsTabModel &model)
{
    QStringList out;
    for (const ContactSection &s : model.sections())
        for (const ContactsDetail &c : s.contacts)
            out << s.title + QLatin1Char(':') + ContactSections::displayName(c);
    return out;
}

} // namespace

// Runs the contacts tab and its model against the sample back end and the local table. openTab
// returns after the first download has ended, which leaves the sample user's two frequent
// contacts, 吴十 and 周九, in the list. store writes past the screen, so a test calls reloadDataSource
// or loadLocalData before looking for the new rows. The upload tests replace the server or the
// image picker and put them back at their end.
class ContactsTabTest : public ContactsTabFixture
{
protected:
    // Opening the tab starts a download by itself; the end of the refresh means that it has been
    // dealt with. The table is tested for null first because it may not be there on the first
    // look.
    ContactsViewController *openTab()
    {
        auto *tab = open<ContactsViewController>(QStringLiteral("ContactsViewController"));
        EXPECT_TRUE(waitUntil([&] { return tab->tableView() && !tab->tableView()->isRefreshing(); }));
        drainEvents();
        return tab;
    }
    void store(const QList<ContactsDetail> &contacts)
    {
        // ASSERT leaves this helper but not the calling test: a failed insert is reported and the
        // test runs on.
        for (const ContactsDetail &c : contacts)
            ASSERT_TRUE(TableStore::shared().insert(c));
    }
};

TEST_F(ContactsTabTest, OnlyFrequentContactsAreListedAndSearchFindsEachOnce)
{
    // Group 2 marks a frequent contact and has to match with its brackets: "[12]" also ends in
    // "2]" but does not count, while "[1][2]" and "[2][13]" do. Contact 3 is in group 1 alone, and
    // contact 5 has the group but no name to be listed under.
    store({contact(1, 1025, QStringLiteral("李四"), QStringLiteral("[2]")),
           contact(2, 2001, QStringLiteral("王小明"), QStringLiteral("[1][2]")),
           contact(3, 2002, QStringLiteral("赵敏"), QStringLiteral("[1]")),
           contact(4, 2004, QStringLiteral("钱七"), QStringLiteral("[12]")),
           contact(5, 2005, QString(), QStringLiteral("[2]")),
           contact(6, 2006, QStringLiteral("王小明"), QStringLiteral("[2][13]"))});
    ContactsTabModel model(TableStore::shared());
    model.loadLocalData();
    EXPECT_EQ(lettered(model), (QStringList{"L:李四", "W:王小明", "W:王小明"}));
    EXPECT_EQ(model.sectionIndexTitles(), (QStringList{"L", "W"}));
    // Newest first; the nameless one is searched but never found by a text.
    EXPECT_EQ(model.searchNames(), (QStringList{"王小明", "", "王小明", "李四"}));

    // Both names come back from the search: each contact is listed once.
    const QList<ContactsDetail> found = model.contactsNamed({QStringLiteral("王小明"), QStringLiteral("王小明")});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].lId, 6);
    EXPECT_EQ(found[1].lId, 2);
    EXPECT_TRUE(model.contactsNamed({}).isEmpty());
}

TEST_F(ContactsTabTest, LoggedOutShowsThePlaceholderAndRefusesTheMenu)
{
    // SetUp has logged the user in, so the flag is cleared before the screen opens and picks its
    // face.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    auto *tab = open<ContactsViewController>(QStringLiteral("ContactsViewController"));
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->isLoggedInFace());
    QStringList texts;
    for (QLabel *label : tab->findChildren<QLabel *>())
        if (label->isVisibleTo(tab))
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("登录后你的联系人信息将会显示在这里。")));

    tab->addFriendAction();
    tab->pushMenuItem(QStringLiteral("扫一扫"));
    // One alert for each of the two calls; neither pushes a screen, and no download goes out.
    EXPECT_EQ(alertTexts(), (QStringList{"用户未登录", "用户未登录"}));
    EXPECT_EQ(nav->topViewController(), tab);
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getContactsEx")), 0);
}

TEST_F(ContactsTabTest, DownloadListsRowsAndSendsTheStoredStampNext)
{
    auto *tab = openTab();
    ASSERT_TRUE(tab->isLoggedInFace());
    ASSERT_EQ(sentTo(QStringLiteral("getContactsEx")).size(), 1);
    // Nothing has been downloaded yet, so the first request carries a stamp of 0.
    EXPECT_EQ(sentTo(QStringLiteral("getContactsEx"))[0].value(QStringLiteral("p.ts")), QStringLiteral("0"));
    ASSERT_TRUE(tab->contactsEx().has_value());
    EXPECT_EQ(tab->contactsEx()->org_id, 77);

    // The sample user's frequent contacts: 吴十 ("[1][2]") and 周九 ("[3][13][2]").
    TableView *table = tab->tableView();
    EXPECT_EQ(lettered(tab->model()), (QStringList{"W:吴十", "Z:周九"}));
    EXPECT_EQ(table->sectionIndexTitles(), (QStringList{"W", "Z"}));
    // Two letters but three sections: section 0 holds the two fixed rows and has no header, so the
    // first letter, W, is section 1.
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(table->rectForRow({0, 1}).height(), 50);
    EXPECT_EQ(table->rectForHeader(0).height(), 0);
    EXPECT_EQ(table->rectForHeader(1).height(), 22);
    EXPECT_EQ(table->rectForRow({1, 0}).height(), 80);
    auto *fixed = dynamic_cast<BaseTableViewCell *>(table->cellForRow({0, 0}));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->textLabel()->text(), tr("title.enterprise.cards"));

    // A verified contact with a memo, stored since: name with the memo, the corner badge.
    store({contact(9, 1025, QStringLiteral("李四"), QStringLiteral("[2]"), QStringLiteral("同事"), 7)});
    tab->reloadDataSource();
    EXPECT_EQ(table->sectionIndexTitles(), (QStringList{"L", "W", "Z"}));
    table->scrollToRow({1, 0});
    auto *cell = dynamic_cast<KIVContactsCardTableViewCell *>(table->cellForRow({1, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("李四（同事）"));
    EXPECT_FALSE(cell->imageCornerView()->image().isNull());

    // Read before the pull, because the next download may store a newer stamp; the second request
    // has to carry this one.
    const qint64 stamp = SyncTimeStamps::value(SyncTimeStamps::contactsEx);
    ASSERT_GT(stamp, 0);
    table->beginRefreshingNow();
    ASSERT_TRUE(waitForRequests(QStringLiteral("getContactsEx"), 2));
    EXPECT_EQ(sentTo(QStringLiteral("getContactsEx"))[1].value(QStringLiteral("p.ts")), QString::number(stamp));
    EXPECT_TRUE(waitUntil([&] { return !table->isRefreshing(); }));
}

// The order matters here: the back end is asked first, and the row goes after it has agreed. A
// refusal therefore leaves list and table as they were.
TEST_F(ContactsTabTest, SwipeDeletesOnTheBackEndThenTheRowGoes)
{
    auto *tab = openTab();
    TableView *table = tab->tableView();
    // The fixed rows of section 0 cannot be deleted. Row 0 of section 1 is 吴十, whose contact id
    // 3006 is what the request sends.
    EXPECT_FALSE(table->showDeleteConfirmation({0, 0}));
    ASSERT_TRUE(table->showDeleteConfirmation({1, 0}));
    table->confirmDelete();
    ASSERT_TRUE(waitForRequests(QStringLiteral("delContacts"), 1));
    EXPECT_EQ(sentTo(QStringLiteral("delContacts"))[0].value(QStringLiteral("p.id")), QStringLiteral("3006"));
    EXPECT_TRUE(waitUntil([&] { return lettered(tab->model()) == QStringList{"Z:周九"}; }));
    EXPECT_EQ(table->sectionIndexTitles(), QStringList{"Z"});

    // A contact the back end does not know: the alert, and the row stays.
    store({contact(42, 1025, QStringLiteral("李四"), QStringLiteral("[2]"))});
    tab->loadLocalData();
    ASSERT_TRUE(table->showDeleteConfirmation({1, 0}));
    table->confirmDelete();
    EXPECT_TRUE(waitUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(lettered(tab->model()), (QStringList{"L:李四", "Z:周九"}));
}

TEST_F(ContactsTabTest, DownloadsNeverOverlapAndAFailedOneEndsTheHeader)
{
    // Opened without openTab, which would wait for the first download to end and leave nothing for
    // the second call to overlap with.
    auto *tab = open<ContactsViewController>(QStringLiteral("ContactsViewController"));
    tab->loadNewData(); // a pull while the first download runs
    EXPECT_TRUE(waitUntil([&] { return !tab->tableView()->isRefreshing(); }));
    drainEvents();
    // A second download would go out after the first one's reply: every request is answered
    // before they are counted.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getContactsEx")), 1);

    backend.stop();
    // With the back end stopped the request must fail. The header has to close all the same, and
    // the contacts loaded earlier stay listed; the longer wait leaves time for the connection to
    // give up.
    tab->tableView()->beginRefreshingNow();
    EXPECT_TRUE(tab->tableView()->isRefreshing());
    EXPECT_TRUE(waitUntil([&] { return !tab->tableView()->isRefreshing(); }, 10000));
    EXPECT_EQ(lettered(tab->model()), (QStringList{"W:吴十", "Z:周九"}));
}

TEST_F(ContactsTabTest, SearchListsMatchesAndOpensTheCard)
{
    auto *tab = openTab();
    tab->searchTextDidChange(QStringLiteral("吴"));
    ASSERT_TRUE(waitUntil([&] { return tab->searchResults().size() == 1; }));
    EXPECT_EQ(tab->searchResults()[0].lId, 3006);
    // An empty text matches both contacts. Waiting for 2 here also matters for the next step:
    // going straight from 吴 to 周, the wait for one result would be met by the old one.
    tab->searchTextDidChange(QString());
    ASSERT_TRUE(waitUntil([&] { return tab->searchResults().size() == 2; }));
    tab->searchTextDidChange(QStringLiteral("周"));
    ASSERT_TRUE(waitUntil([&] { return tab->searchResults().size() == 1; }));

    tab->didSelectSearchResult(0);
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVContactsCardDetailViewController"));
    // The card's screen is a placeholder here, so the contact is checked through the properties it
    // was opened with: 3005 is 周九.
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("contactsDetail")).toMap().value(QStringLiteral("id")).toInt(),
              3005);
    EXPECT_TRUE(tab->searchResults().isEmpty());
}

// Uses real taps and key events, so that focus, the results table and the cancel button all take
// part. After coming back from the card, the search must be closed and must not cover the list.
TEST_F(ContactsTabTest, SearchClosesForGoodOnceAResultIsOpened)
{
    auto *tab = openTab();
    // A field takes the focus only in the active window, and the search begins with that focus.
    QApplication::setActiveWindow(window.get());
    Finger finger(window.get());
    QLineEdit *field = tab->searchBar()->textField();
    finger.tap(field);
    ASSERT_TRUE(field->hasFocus());
    // 周 has no key of its own, so the event carries it as text with an unknown key.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("周"), Qt::NoModifier);
    TableView *results = tab->searchController()->searchResultsTableView();
    ASSERT_TRUE(results);
    ASSERT_TRUE(waitUntil([&] { return results->isVisible() && results->numberOfRows(0) == 1; }));
    drainEvents();
    ASSERT_TRUE(results->cellForRow({0, 0}));
    finger.tap(results->cellForRow({0, 0}));
    // The timers are moved on by hand; events are then drained so that the pushed screen is in
    // place before it is looked at.
    timers->advance(600);
    drainEvents();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVContactsCardDetailViewController"));

    finger.tap(nav->navigationBar()->backButton());
    timers->advance(600);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == tab; }));
    // The search the cleared text started must not bring the results back.
    drainEvents();
    EXPECT_FALSE(results->isVisible());
    EXPECT_FALSE(tab->searchBar()->cancelButton()->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_TRUE(tab->tableView()->cellForRow({0, 1}));
    // This tap reaches the row only if nothing of the search still lies over the table; the group
    // list opening is the proof.
    finger.tap(tab->tableView()->cellForRow({0, 1}));
    timers->advance(600);
    drainEvents();
    EXPECT_NE(dynamic_cast<GroupListViewController *>(nav->topViewController()), nullptr);
}

// Uploads the same photo twice, once with an accepting and once with a refusing reply, and checks
// both the request and what the app does with the answer.
TEST_F(ContactsTabTest, CardUploadSendsTheJpegAsPngAndRefusedRepliesOpenNoForm)
{
    CapturingServer server;
    // Sends the app's requests to the capturing server until the last line of the test restores
    // the back end's address.
    qputenv("EXH_BASE_URL", server.baseUrl().toUtf8());
    struct Case
    {
        QByteArray reply;
        bool opens;
    } cases[] = {
        {R"({"code":0,"desc":"","data":{"id":51,"pic":"upload/card/51.jpg","profile":{"name":"刘工"}}})", true},
        {R"({"code":109001,"desc":"识别失败","data":{"id":52,"profile":{"name":"错"}}})", false},
    };
    QImage photo(64, 40, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QByteArray jpeg = CardPhotoUpload::jpegData(photo);
    // FF D8 is how a JPEG begins, so the photo really was encoded before it is sent.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.constData());
        // Requests and alerts of the case before are cleared, as the checks below expect exactly
        // one request and an alert from this case alone.
        server.clear();
        alerts->clear();
        CapturingServer::Reply reply;
        reply.body = c.reply;
        server.setReply(reply);
        QList<double> progress;
        bool answered = false;
        std::optional<ContactsCardDetail> opened;
        // The callbacks report progress, the answer and the card to open. The answer arrives in
        // both cases, which makes it the one to wait for; opened stays empty when the reply is
        // refused.
        CardPhotoUpload upload({[&](double f) { progress << f; }, [] {}, [&] { answered = true; },
                                [&](const ContactsCardDetail &card) { opened = card; }});
        upload.netRequestAddContactsCard(jpeg);
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_EQ(server.requests().size(), 1);
        const CapturingServer::Request sent = server.requests()[0];
        EXPECT_EQ(sent.form.value(QStringLiteral("p.int1")), QStringLiteral("3"));
        ASSERT_EQ(sent.files.size(), 1);
        EXPECT_EQ(sent.files[0].name, QStringLiteral("p.file1.file"));
        EXPECT_EQ(sent.files[0].contentType, QStringLiteral("image/png"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}\\.png$")).match(sent.files[0].fileName).hasMatch());
        // The body is the JPEG made above, byte for byte, although its name and content type say
        // png.
        EXPECT_EQ(sent.files[0].content, jpeg);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_DOUBLE_EQ(progress.first(), 0.1);
        EXPECT_EQ(opened.has_value(), c.opens);
        // The refusal's text is shown exactly when no form opens.
        EXPECT_EQ(alerts->messages().contains(QStringLiteral("识别失败")), !c.opens);
    }
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
}

TEST_F(ContactsTabTest, FailedUploadTurnsTheBarRedThenHidesIt)
{
    auto *tab = openTab();
    // Stands in for the camera: it hands over a small green image at once, so the menu item leads
    // straight to the upload.
    ImagePicker::picker() = [](ViewController *, ImagePicker::Source, ImagePicker::Picked picked) {
        QImage photo(32, 32, QImage::Format_RGB32);
        photo.fill(Qt::green);
        picked(photo);
    };
    // Stopped after openTab, which needs the back end for its download, and before the menu item,
    // so that it is the upload that fails.
    backend.stop();
    tab->pushMenuItem(QStringLiteral("拍名片"));
    QProgressBar *bar = tab->progressView();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(tab));
    EXPECT_TRUE(waitUntil([&] { return bar->styleSheet().contains(QStringLiteral("red")); }, 10000));
    // On failure the bar is filled to its end as well as turned red; it goes away once the timers
    // have moved on by 500.
    EXPECT_EQ(bar->value(), bar->maximum());
    timers->advance(500);
    drainEvents();
    EXPECT_FALSE(bar->isVisibleTo(tab));
    // The picker is shared by the whole program, so the replacement is taken out again.
    ImagePicker::reset();
}
