/*
 * Takes the form for a recognised paper card from display to saving, with a sample back end and a
 * local IM service behind it. The form turns the card's fields into table sections, edits go back
 * into the card data, and "下一步" sends the whole profile in an allInOne request. The answer decides
 * what follows: a question and a second request for a stranger, or a friend request over IM for a
 * known user. Tests that need the friend request to succeed must log in to IM first.
 */
#include "CardsTestSupport.h"

#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>

#include "cards/CardScreenNames.h"
#include "cards/KIVCardDetailViewController.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {

using Form = KIVCardDetailViewController;

class CardFormTest : public CardsTest
{
protected:
    // The service comes first because the client is built on it. User 1024 is the one who logs in
    // and sends; 1025 must be registered to receive the friend request.
    void SetUp() override
    {
        CardsTest::SetUp();
        service = std::make_unique<LocalImService>(dir.filePath(QStringLiteral("im")));
        for (const char *user : {"1024", "1025"})
            service->registerUser(QLatin1String(user), QStringLiteral("pw"));
        ImClient::setShared(std::make_unique<LocalImClient>(*service, dir.filePath(QStringLiteral("imclient"))));
    }
    // The shared client is dropped while the service still exists; the service goes later, with
    // the fixture object. The other way round, the client would be left with a service that is
    // gone.
    void TearDown() override
    {
        CardsTest::TearDown();
        ImClient::setShared(nullptr);
    }
    // Login reports through a callback, so the helper holds the test until it has run; a friend
    // request sent earlier would fail as not logged in.
    void logInToIm()
    {
        bool done = false;
        ImClient::shared().chatManager().login(QStringLiteral("1024"), QStringLiteral("pw"),
                                               [&](const QVariantMap &, const ImError &) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // Builds a fresh record on each call, so a test may change its card without touching
    // another's.
    ContactsCardDetail fixtureCard() const
    {
        return RecordMapper::fromJson<ContactsCardDetail>(
            backend.fixture(QStringLiteral("me")).toObject().value(QStringLiteral("recognisedCard")));
    }
    Form *showForm(const ContactsCardDetail &card, int flag = 0)
    {
        return showNamed<Form>(QStringLiteral("KIVCardDetailViewController"),
                               {{QStringLiteral("operationFlag"), flag},
                                {QStringLiteral("contactsCardInfo"), CardScreenNames::recordProperty(card)}});
    }
    // Gives one "header:rows" text per section, such as "公司:2". Headers come from the form data
    // and row counts from the table, so the two must agree. The size of out before the append is
    // the index of the current section.
    static QStringList headers(Form *form)
    {
        QStringList out;
        for (const PaperCardForm::Section &s : form->form()->sections())
            out << QStringLiteral("%1:%2").arg(s.header).arg(form->tableView()->numberOfRows(int(out.size())));
        return out;
    }
    // Null is a valid result here: it is how tests see that the footer is missing.
    static QPushButton *nextButton(Form *form)
    {
        for (QPushButton *b : form->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("下一步"))
                return b;
        return nullptr;
    }
    // Scrolls to the end so that the footer with "下一步" is on screen.
    static QPushButton *scrollToNext(Form *form)
    {
        // The content height is beyond the last possible offset, so this asks for the very end.
        // Events are then processed so that the table can bring in the footer before the button is
        // looked up.
        form->tableView()->setContentOffset(form->tableView()->contentHeight());
        QCoreApplication::processEvents();
        return nextButton(form);
    }
    QJsonObject sentProfile() const
    {
        // Field p.str1 carries the profile as JSON text. Anything unreadable would parse to an
        // empty object and fail the comparisons that follow.
        return QJsonDocument::fromJson(lastRequest(QStringLiteral("allInOne")).fields.value(QStringLiteral("p.str1")).toUtf8()).object();
    }

    std::unique_ptr<LocalImService> service;
};

TEST_F(CardFormTest, TheRecognisedFieldsInTheirOrder)
{
    Form *form = showForm(fixtureCard());
    EXPECT_EQ(form->title(), QStringLiteral("名片详情"));
    // The positions matter to the other tests: section 0 is the name, 3 the mobiles and 4 the
    // landline. The fixture's fax list is empty and gets no section.
    EXPECT_EQ(headers(form), (QStringList{QStringLiteral("姓名:1"), QStringLiteral("公司:2"), QStringLiteral("职务:1"),
                                          QStringLiteral("手机:2"), QStringLiteral("座机:1"), QStringLiteral("邮箱:1"),
                                          QStringLiteral("地址:1"), QStringLiteral("网址:1")}));
    // Nothing recognised: no sections, so no footer and nothing to save.
    ContactsCardDetail empty;
    empty.lId = 5;
    Form *blank = showForm(empty);
    EXPECT_EQ(blank->tableView()->numberOfSections(), 0);
    EXPECT_EQ(nextButton(blank), nullptr);
    // Read-only: the same rows, nothing editable, no footer.
    Form *readOnly = showForm(fixtureCard(), 1);
    EXPECT_EQ(headers(readOnly).size(), 8);
    // Scrolled to the end first, since a footer that was merely off screen might not exist yet and
    // would be missed.
    EXPECT_EQ(scrollToNext(readOnly), nullptr);
    for (QPlainTextEdit *edit : readOnly->findChildren<QPlainTextEdit *>())
        EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(CardFormTest, PhoneRowsOfferCallsOnlyForNumbers)
{
    ContactsCardDetail card = fixtureCard();
    // The second number has a space and a dash, which must be gone from the opened URL: "139
    // 0000-0003" becomes "tel:13900000003".
    card.profile->tel_cell = QJsonArray{QStringLiteral("13900000002"), QStringLiteral("139 0000-0003")};
    // Words instead of digits, to see what a recognition result that cannot be dialled leads to.
    card.profile->tel_work = QJsonArray{QStringLiteral("总机转分机")};
    Form *form = showForm(card);
    form->tableView()->tapRow({3, 1}); // the second mobile number
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("请选择沟通方式"));
    EXPECT_EQ(sheets->shown().back().buttonTitles(),
              (QStringList{QStringLiteral("拨打电话"), QStringLiteral("发送短信"), QStringLiteral("取消")}));
    sheets->answer(1);
    form->tableView()->tapRow({3, 1});
    sheets->answer(0);
    EXPECT_EQ(openedUrls, (QStringList{QStringLiteral("sms:13900000003"), QStringLiteral("tel:13900000003")}));

    form->tableView()->tapRow({4, 0});
    // Still one, because an answered sheet leaves the list. That also lets the last check, an
    // empty list, prove that the name row opened none.
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().buttonTitles(), (QStringList{QStringLiteral("呼叫 总机转分机"), QStringLiteral("取消")}));
    sheets->answer(0);
    EXPECT_EQ(openedUrls.size(), 2); // not a number: nothing opened
    form->tableView()->tapRow({0, 0}); // the name row offers nothing
    EXPECT_TRUE(sheets->shown().empty());
}

TEST_F(CardFormTest, SavingAStrangerAfterAsking)
{
    Form *form = showForm(fixtureCard());
    QPushButton *next = scrollToNext(form);
    ASSERT_NE(next, nullptr);
    next->click();
    ASSERT_TRUE(waitForRequests(QStringLiteral("allInOne"), 1));
    // Copied now, because lastRequest() will return the second request once the user has
    // confirmed.
    const SampleBackend::Seen first = lastRequest(QStringLiteral("allInOne"));
    EXPECT_EQ(first.fields.value(QStringLiteral("p.id")), QStringLiteral("9"));
    EXPECT_EQ(first.fields.value(QStringLiteral("p.int1")), QStringLiteral("1"));
    // In p.int2, 0 means that the user has not yet agreed to save a stranger; the repeat after
    // "保存" carries 1 with the profile unchanged.
    EXPECT_EQ(first.fields.value(QStringLiteral("p.int2")), QStringLiteral("0"));
    EXPECT_TRUE(first.fields.value(QStringLiteral("p.str1")).contains(QStringLiteral("\n    \"")));
    // An empty field is sent as an empty list. Were it left out, the value would be undefined and
    // differ from [].
    EXPECT_EQ(sentProfile().value(QStringLiteral("tel_fax")), QJsonValue(QJsonArray{}));
    EXPECT_EQ(sentProfile().value(QStringLiteral("name")), QStringLiteral("李雷"));

    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("系统内无此用户，是否依然保存到名片夹？"));
    EXPECT_EQ(alerts->shown()[0].buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("保存")}));
    alerts->answer(1);
    ASSERT_TRUE(waitForRequests(QStringLiteral("allInOne"), 2));
    EXPECT_EQ(lastRequest(QStringLiteral("allInOne")).fields.value(QStringLiteral("p.int2")), QStringLiteral("1"));
    EXPECT_EQ(lastRequest(QStringLiteral("allInOne")).fields.value(QStringLiteral("p.str1")), first.fields.value(QStringLiteral("p.str1")));
    ASSERT_TRUE(waitUntil([&] { return top() == root; }));
    // Unlike sheets, answered alerts stay in the list, so one entry means that the second save
    // asked nothing more.
    EXPECT_EQ(alerts->shown().size(), 1u);
}

TEST_F(CardFormTest, ACorrectedMobileOfAUserSendsAFriendRequest)
{
    logInToIm();
    Form *form = showForm(fixtureCard());
    form->sendMyCardOrNotAction(); // unticked
    // Back to the top so that the mobile row has a cell to edit.
    form->tableView()->setContentOffset(0);
    QCoreApplication::processEvents();
    auto *mobile = dynamic_cast<QPlainTextEdit *>(form->tableView()->cellForRow({3, 0})->contentView()->findChild<QPlainTextEdit *>());
    ASSERT_NE(mobile, nullptr);
    // Setting the text emits textChanged just as typing does. The form must take the value over at
    // that moment, since the scroll that follows moves the row away.
    mobile->setPlainText(QStringLiteral("13900000000"));
    QPushButton *next = scrollToNext(form);
    // The footer was made again on the way back: its mark still says "do not send".
    QWidget *option = form->findChild<QWidget *>(QStringLiteral("sendMyCardRow"));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->findChild<ImageView *>()->image(), Resources::image(QStringLiteral("icon_sendCard_unchecked")));
    form->sendMyCardOrNotAction();
    EXPECT_EQ(option->findChild<ImageView *>()->image(), Resources::image(QStringLiteral("icon_sendCard_checked")));
    // The second click undoes the first, leaving the option unticked as before; p.int1 is
    // therefore 0, where the stranger test, which never touched it, sends 1.
    form->sendMyCardOrNotAction();
    next->click();
    ASSERT_TRUE(waitForRequests(QStringLiteral("allInOne"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("allInOne")).fields.value(QStringLiteral("p.int1")), QStringLiteral("0"));
    const QJsonObject profile = sentProfile();
    // Only the first number was corrected; the second has to come through unchanged and in its
    // place.
    EXPECT_EQ(profile.value(QStringLiteral("tel_cell")), QJsonValue(QJsonArray{QStringLiteral("13900000000"), QStringLiteral("13900000003")}));
    EXPECT_EQ(profile.value(QStringLiteral("email")), QStringLiteral("li@example.com"));
    ASSERT_TRUE(waitUntil([&] { return top() == root; }));
    EXPECT_TRUE(alerts->shown().empty());
    // The request reached user 1025, who can accept it.
    EXPECT_FALSE(service->answerBuddyRequest(QStringLiteral("1025"), QStringLiteral("1024"), true, QString()));
}

TEST_F(CardFormTest, AFailedFriendRequestKeepsTheForm)
{
    // The IM client is not logged in, so the request fails.
    Form *form = showForm(fixtureCard());
    // Hands the edit straight to the form for section 3, row 0, so no cell or scrolling is needed.
    form->textChanged(3, 0, QStringLiteral("13900000000"));
    scrollToNext(form)->click();
    ASSERT_TRUE(waitForRequests(QStringLiteral("allInOne"), 1));
    ASSERT_TRUE(waitUntil([&] { return shownHints().contains(StringTable::text(QStringLiteral("friend.sendApplyFail"))); }));
    // The save itself got its request out, but the form stays on top when the friend request
    // fails, where success would have returned to the root screen.
    EXPECT_EQ(top(), form);
}

} // namespace
