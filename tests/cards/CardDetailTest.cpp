/*
 * Opens the contact card screen on sample contacts and checks its rows, toolbar, sheets and the
 * requests it sends. A test usually puts a record into the shared table store, shows the screen by
 * name with an operation flag, then taps or clicks and reads the result from the recorded sheets,
 * alerts, opened URLs or the top of the navigation stack. The store and the screen both hold the
 * contact, so several checks turn on which of the two is read. Requests are answered later, so
 * tests wait for them before looking at the outcome.
 */
#include "CardsTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/PhoneLink.h"
#include "cards/CardTables.h"
#include "cards/ContactsDownload.h"
#include "cards/KIVContactsCardDetailViewController.h"
#include "cards/KIVUserDetailWithEntireActionViewController.h"
#include "cards/KIVUserDetailGroupManagementViewController.h"
#include "platform/widgets/ImageView.h"

namespace {

using Detail = KIVContactsCardDetailViewController;

// The ids differ on purpose-built fields: tests pass 3001 as the contact, while the user is 2001
// and the card 9001, so a screen that hands on the wrong one fails. With enterpriseId 0 the
// contact has no organisation, which takes away the badge and the exhibitor button.
ContactsDetail userContact(int lId, const QString &groupIds, int enterpriseId = 0)
{
    ContactsDetail c;
    c.lId = lId;
    c.user_id = 2001;
    c.enterprise_id = enterpriseId;
    c.group_ids = groupIds;
    UserCardDetail card;
    card.lId = 9001;
    card.name = QStringLiteral("王五");
    card.title = QStringLiteral("销售经理");
    // The tags are part of the name and must show up as typed; the row test compares them
    // literally.
    card.org = QStringLiteral("<b>杭州丝绸</b>");
    card.mobile = QStringLiteral("13600000001");
    card.tel = QStringLiteral("021-55550102");
    card.web = QStringLiteral("www.example.com");
    card.address = QStringLiteral("杭州市");
    c.usercard = card;
    return c;
}

// A contact known only from a photographed card: the data sits in card instead of usercard, and
// user_id is not set, so nothing that needs a user can be offered. The two mobile numbers give the
// mobile section two rows.
ContactsDetail paperContact()
{
    ContactsDetail c;
    c.lId = 3008;
    c.group_ids = QStringLiteral("[1]");
    ContactsProfile profile;
    profile.name = QStringLiteral("刘工");
    profile.tel_cell = QJsonArray{QStringLiteral("13700000001"), QStringLiteral("13700000002")};
    profile.org = QJsonArray{QStringLiteral("常州电机厂")};
    c.card = ContactsCardDetail{41, QStringLiteral("upload/card/41.jpg"), profile};
    return c;
}

class CardDetailTest : public CardsTest
{
protected:
    // The record is stored before the screen opens because the favourites toggle works on the
    // stored group text. The same contact also goes in as a property. Flag 0 is the ordinary mode
    // with a toolbar; flag 1 has none.
    Detail *open(const ContactsDetail &contact, int flag = 0)
    {
        TableStore::shared().insert(contact);
        return showNamed<Detail>(CardScreenNames::kContactCard,
                                 {{QStringLiteral("operationFlag"), flag},
                                  {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(contact)}});
    }
    // A missing cell gives an empty string, so a wrong row index ends in a failed comparison
    // instead of a null dereference. The value label is optional; when present its text follows
    // the caption, as in "手  机:  " plus "13600000001".
    static QString rowText(Detail *detail, int section, int row)
    {
        TableViewCell *cell = detail->tableView()->cellForRow({section, row});
        if (!cell)
            return {};
        const auto *value = cell->findChild<QLabel *>(QStringLiteral("valueLabel"));
        return cell->textLabel()->text() + (value ? value->text() : QString());
    }
    // Leaves the sheet open, so the caller can go on with sheets->answer(). An empty list means
    // that no sheet came up.
    QStringList moreSheet(Detail *detail)
    {
        detail->rightBarBtnClicked();
        return sheets->shown().empty() ? QStringList{} : sheets->shown().back().otherTitles;
    }
};

// Groups are kept as one text of bracketed ids, and "[2]" in it marks a frequent contact. A click
// sends the whole new text: "[1][2]" contains "[2]" and becomes "[1]", while "[3][5]" lacks it and
// becomes "[3][5][2]". The stored text and the button title may change only once the back end has
// accepted.
TEST_F(CardDetailTest, ToggleSendsTheStoredTextAndKeepsItOnlyWhenTaken)
{
    const struct
    {
        const char *stored;
        const char *sent;
        bool taken; // group 5 is none of the user's: the back end refuses it
        const char *title;
    } cases[] = {
        {"[3][5]", "[3][5][2]", false, "添加到常用联系人"},
        {"[1][2]", "[1]", true, "添加到常用联系人"},
        {"", "[2]", true, "从常用联系人中移除"},
        {"[2]", "", true, "添加到常用联系人"},
    };
    // Counts across all cases, because the recorded requests are not reset between them: the
    // second case waits for the second moveContacts.
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // The cases reuse contact 3001, so the earlier record has to go first. The alert from the
        // refused case must go too, or the accepted ones would find it and fail.
        TableStore::shared().clear<ContactsDetail>();
        alerts->clear();
        Detail *detail = open(userContact(3001, QString::fromLatin1(c.stored)));
        const QString before = detail->addToRecentContactsBtn()->text();
        detail->addToRecentContactsBtn()->click();
        ASSERT_TRUE(waitForRequests(QStringLiteral("moveContacts"), ++sent));
        EXPECT_EQ(lastRequest(QStringLiteral("moveContacts")).fields.value(QStringLiteral("p.id")), QStringLiteral("3001"));
        EXPECT_EQ(lastRequest(QStringLiteral("moveContacts")).fields.value(QStringLiteral("p.str1")), QString::fromLatin1(c.sent));
        // The outcome is waited for (a loaded machine answers late), then a short settle lets a
        // second alert or a late change show.
        if (c.taken)
            EXPECT_TRUE(waitUntil([&] { return detail->addToRecentContactsBtn()->text() == QString::fromUtf8(c.title); }));
        else
            EXPECT_TRUE(waitUntil([&] { return !alerts->messages().isEmpty(); }));
        settle();
        // Read again from the store, since the button title alone would not show whether the new
        // groups were saved.
        const QString stored = CardTables::contact(TableStore::shared(), 3001)->group_ids;
        if (c.taken) {
            EXPECT_EQ(stored, QString::fromLatin1(c.sent));
            EXPECT_EQ(detail->addToRecentContactsBtn()->text(), QString::fromUtf8(c.title));
            EXPECT_TRUE(alerts->shown().empty());
        } else {
            EXPECT_EQ(stored, QString::fromLatin1(c.stored));
            EXPECT_EQ(detail->addToRecentContactsBtn()->text(), before);
            EXPECT_EQ(alerts->messages().size(), 1) << "the refusal shows once";
        }
    }
}

// The screen opens with "[1]", then the store changes to "[13]" behind its back. Sending "[13][2]"
// proves that the toggle starts from the stored text; the copy given at opening would have
// produced "[1][2]" and wiped out the newer group.
TEST_F(CardDetailTest, ToggleGoesByTheGroupsStoredSinceTheScreenOpened)
{
    Detail *detail = open(userContact(3001, QStringLiteral("[1]")));
    ASSERT_TRUE(CardTables::storeGroupIds(TableStore::shared(), 3001, QStringLiteral("[13]")));
    detail->addToRecentContactsBtnClicked();
    ASSERT_TRUE(waitForRequests(QStringLiteral("moveContacts"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("moveContacts")).fields.value(QStringLiteral("p.str1")), QStringLiteral("[13][2]"));
}

TEST_F(CardDetailTest, UserCardRowsLinksAndToolbar)
{
    Detail *detail = open(userContact(3001, QStringLiteral("[1]")));
    EXPECT_EQ(detail->title(), QStringLiteral("名片详情"));
    // Header, company, mobile, phone, web: five rows.
    EXPECT_EQ(detail->tableView()->height(), 30 * 5 + 64);
    EXPECT_EQ(rowText(detail, 1, 0), QStringLiteral("公  司:  <b>杭州丝绸</b>"));
    // The text comparison cannot catch this, because QLabel::text() returns the raw string in any
    // format. Under the default AutoText the label would draw the name in bold and swallow the
    // tags.
    EXPECT_EQ(detail->tableView()->cellForRow({1, 0})->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(rowText(detail, 2, 0), QStringLiteral("手  机:  13600000001"));
    EXPECT_EQ(rowText(detail, 3, 0), QStringLiteral("电  话:  021-55550102"));
    EXPECT_EQ(rowText(detail, 4, 0), QStringLiteral("网  址:  www.example.com"));
    TableViewCell *header = detail->tableView()->cellForRow({0, 0});
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->findChild<ImageView *>(QStringLiteral("verifiedBadge")), nullptr);

    // A landline is dialled at once, without a sheet, as the one-entry URL list shows. The mobile
    // row further down asks first, because it can also take a message.
    detail->tableView()->tapRow({3, 0});
    EXPECT_EQ(openedUrls, (QStringList{PhoneLink::callUrl(QStringLiteral("021-55550102")).toString()}));
    detail->tableView()->tapRow({4, 0});
    EXPECT_EQ(openedUrls.last(), QStringLiteral("http://www.example.com"));
    detail->tableView()->tapRow({2, 0});
    ASSERT_FALSE(sheets->shown().empty());
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("请选择沟通方式"));
    EXPECT_EQ(sheets->shown().back().otherTitles, (QStringList{QStringLiteral("拨打电话"), QStringLiteral("发送短信")}));
    // Answers count from 0 through the listed titles, so 1 picks "发送短信".
    sheets->answer(1);
    EXPECT_EQ(openedUrls.last(), PhoneLink::messageUrl(QStringLiteral("13600000001")).toString());

    // No organisation: one full-width "发消息", which opens the chat.
    QList<QPushButton *> buttons = detail->toolBarView()->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("发消息"));
    EXPECT_EQ(buttons[0]->width(), PhoneScreen::width());
    buttons[0]->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("ChatViewController"));
    // The chat partner is the user id as text, not the contact id 3001.
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("chatter")), QStringLiteral("2001"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("title")), QStringLiteral("王五"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("operationFlag")).toInt(), 1);

    // The chat lies on top of the card, so it is popped before the card's own menu is used.
    nav->popViewController(false);
    EXPECT_EQ(moreSheet(detail), (QStringList{QStringLiteral("名片分组"), QStringLiteral("TA的动态")}));
    sheets->answer(1);
    auto *person = dynamic_cast<KIVUserDetailWithEntireActionViewController *>(top());
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->userId, 2001);
}

// A non-zero enterprise_id, here 88, adds the verified badge and splits the toolbar into two
// half-width buttons.
TEST_F(CardDetailTest, OrganisationGivesBadgeAndExhibitorHalf)
{
    Detail *detail = open(userContact(3001, QStringLiteral("[1]"), 88));
    EXPECT_NE(detail->tableView()->cellForRow({0, 0})->findChild<ImageView *>(QStringLiteral("verifiedBadge")), nullptr);
    QStringList titles;
    QPushButton *exhibitor = nullptr;
    for (QPushButton *b : detail->toolBarView()->findChildren<QPushButton *>()) {
        titles << b->text();
        EXPECT_EQ(b->width(), PhoneScreen::width() / 2);
        if (b->text() == QStringLiteral("展商展品"))
            exhibitor = b;
    }
    // The titles were collected in child order, so this also fixes the order of the two buttons.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("发消息"), QStringLiteral("展商展品")}));
    ASSERT_NE(exhibitor, nullptr);
    exhibitor->click();
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVExhibitorDetailViewController"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("enterprise_id")).toInt(), 88);
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("from_user_id")).toInt(), 2001);
}

TEST_F(CardDetailTest, PaperCardAndEmptyContact)
{
    Detail *paper = open(paperContact());
    // In mode 0 the toolbar is built and then hidden when there is no user to write to; mode 1, at
    // the end of this test, has no toolbar object at all.
    EXPECT_TRUE(paper->toolBarView()->isHidden());
    EXPECT_EQ(rowText(paper, 2, 1), QStringLiteral("手  机:  13700000002"));
    EXPECT_EQ(paper->avatarView()->loadingUrl(), CardStyle::imageUrl(QStringLiteral("upload/card/41.jpg")));
    EXPECT_EQ(moreSheet(paper), QStringList{QStringLiteral("名片分组")}) << "no person page of user 0";
    sheets->answer(0);
    const auto *assignment = dynamic_cast<KIVUserDetailGroupManagementViewController *>(top());
    ASSERT_NE(assignment, nullptr);
    // The group page works on the contact, 3008, and not on the card inside it, 41.
    EXPECT_EQ(assignment->cdId, 3008);

    // Has a user but neither kind of card. The screen then falls back to a placeholder name, and
    // only the header section is left.
    ContactsDetail empty;
    empty.lId = 77;
    empty.user_id = 2002;
    Detail *bare = open(empty);
    EXPECT_EQ(bare->card().name, QStringLiteral("未填写姓名"));
    EXPECT_EQ(bare->tableView()->numberOfSections(), 1);

    // Mode 1: no toolbar, only "名片分组".
    Detail *fromPerson = open(userContact(3001, QStringLiteral("[1]")), 1);
    EXPECT_EQ(fromPerson->toolBarView(), nullptr);
    EXPECT_EQ(moreSheet(fromPerson), QStringList{QStringLiteral("名片分组")});
}

TEST_F(CardDetailTest, ATallCardScrollsIntoView)
{
    ContactsDetail tall = paperContact();
    QJsonArray many;
    // Counting from 1000 keeps the suffix at four digits, so the numbers run from 13700001000 to
    // 13700001019 with equal length.
    for (int i = 0; i < 20; ++i)
        many.append(QStringLiteral("1370000%1").arg(1000 + i));
    tall.card->profile->tel_cell = many;
    Detail *detail = open(tall);
    QScrollArea *page = detail->scrollView();
    QPushButton *button = detail->addToRecentContactsBtn();
    // Without this the test could pass on a page that fits the window and never has to scroll.
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);
    page->ensureWidgetVisible(button);
    // The point is the button's lower left corner in viewport coordinates; a y within the viewport
    // height means that its bottom edge is not cut off.
    const QPoint inView = button->mapTo(page->viewport(), QPoint(0, button->height()));
    EXPECT_LE(inView.y(), page->viewport()->height());
}

// Mode 2 gets a user id instead of a contact and fetches the card itself. The hint is checked
// before any waiting, while the answer is still due.
TEST_F(CardDetailTest, ModeTwoLoadsTheCardUnderAHint)
{
    Detail *detail = showNamed<Detail>(CardScreenNames::kContactCard, {{QStringLiteral("operationFlag"), 2},
                                                                       {QStringLiteral("userId"), 1025}});
    EXPECT_TRUE(shownHints().contains(QStringLiteral("载入中...")));
    ASSERT_TRUE(waitForRequests(QStringLiteral("getUserCard"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("getUserCard")).fields.value(QStringLiteral("p.id")), QStringLiteral("1025"));
    // There is no table until the card has arrived, so a non-null one marks the end of loading.
    ASSERT_TRUE(waitUntil([&] { return detail->tableView() != nullptr; }));
    EXPECT_EQ(detail->card().name, QStringLiteral("李四"));
    // The hint goes away by the test clock, which moves only when told to.
    clock->advance(100);
    EXPECT_TRUE(shownHints().isEmpty());
}

TEST_F(CardDetailTest, TheCardIsDrawn)
{
    Detail *detail = open(userContact(3001, QStringLiteral("[1][2]"), 88));
    const QImage shot = window->grab().toImage();
    // Kept for looking at by eye; no check reads the file.
    shot.save(QDir::temp().filePath(QStringLiteral("contact_card.png")));
    QPushButton *button = detail->addToRecentContactsBtn();
    EXPECT_EQ(button->text(), QStringLiteral("从常用联系人中移除"));
    const QPoint centre = button->mapTo(window.get(), QPoint(8, button->height() / 2));
    // The grabbed image is measured in device pixels and the widget point in logical ones. At a
    // ratio of 2, point (20, 100) is found at (40, 200).
    EXPECT_EQ(shot.pixelColor(centre * shot.devicePixelRatio()), QColor(254, 88, 43));
    // The point lies 25 below the toolbar's top edge, and the check adds another 25, so 50 units
    // of toolbar have to fit inside the window.
    const QPoint toolbar = detail->toolBarView()->mapTo(window.get(), QPoint(PhoneScreen::width() / 2, 25));
    EXPECT_LE(toolbar.y() + 25, window->height()) << "the toolbar sits on the bottom edge";
}

} // namespace
