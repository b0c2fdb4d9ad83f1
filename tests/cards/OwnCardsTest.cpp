// One's own card list, the card editor and the stranger card form.
#include "CardsTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "cards/CardScreenNames.h"
#include "cards/KIVCardListViewController.h"
#include "cards/KIVMyCardCreateNewViewController.h"
#include "cards/KIVStrangerCardDetailViewController.h"
#include "cards/OwnCardTableViewCell.h"
#include "core/net/SessionKeys.h"

namespace {

using CardList = KIVCardListViewController;
using Editor = KIVMyCardCreateNewViewController;
using Stranger = KIVStrangerCardDetailViewController;

// Opens the card list, the editor and the stranger form by their registered names, with
// operationFlag choosing the mode. The helpers give the tests a filled list or an editor on a
// known card; the checks then look at the rows, the top screen and the fields the back end
// received.
class OwnCardsTest : public CardsTest
{
protected:
    // With EXH_SHOTS set, the window as a PNG in that folder, to look at.
    void shot(const QString &name)
    {
        if (qEnvironmentVariableIsSet("EXH_SHOTS"))
            window->grab().save(qEnvironmentVariable("EXH_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Flag 0 is the plain list and 1 the sending mode, where receiver is the user who gets the
    // card. It returns only after the cards have been fetched, so callers can use row indexes at
    // once.
    CardList *showList(int flag = 0, int receiver = 0)
    {
        auto *list = showNamed<CardList>(QStringLiteral("KIVCardListViewController"),
                                         {{QStringLiteral("operationFlag"), flag}, {QStringLiteral("receiveUserId"), receiver}});
        EXPECT_TRUE(list && waitUntil([list] { return !list->dataArray().isEmpty(); }));
        return list;
    }
    // The editor takes a contact, not a bare card, so the card is wrapped in one. User 2002 and
    // enterprise 88 are the values that the chat and product checks expect to find again. Flag 0
    // adds a card, 1 opens one's own, 2 somebody else's.
    Editor *showEditor(int flag, const UserCardDetail &card)
    {
        ContactsDetail holder;
        holder.usercard = card;
        holder.user_id = 2002;
        holder.enterprise_id = 88;
        return showNamed<Editor>(QStringLiteral("KIVMyCardCreateNewViewController"),
                                 {{QStringLiteral("operationFlag"), flag},
                                  {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(holder)}});
    }
    // A hidden button counts as missing, so nullptr means that the user can't see such a button on
    // this screen.
    static QPushButton *footerButton(ViewController *screen, const QString &title)
    {
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            if (b->text() == title && b->isVisibleTo(screen))
                return b;
        return nullptr;
    }
    // The item list may be empty, and front() on an empty list is undefined, so that case gives an
    // empty string.
    static QString rightTitle(Editor *editor)
    {
        const auto &items = editor->navigationItem().rightItems;
        return items.empty() ? QString() : items.front().title;
    }
    // Only name, title and phone are filled. The three rows expected for somebody's card depend on
    // the rest staying empty.
    static UserCardDetail sampleCard()
    {
        UserCardDetail card;
        card.lId = 8001;
        card.name = QStringLiteral("张三");
        card.title = QStringLiteral("产品经理");
        card.tel = QStringLiteral("021-60000000");
        return card;
    }
};

TEST_F(OwnCardsTest, TheListShowsTheCardsAndAddsOneThroughTheEditor)
{
    CardList *list = showList();
    EXPECT_EQ(list->title(), QStringLiteral("我的名片"));
    ASSERT_EQ(list->dataArray().size(), 2);
    auto *cell = dynamic_cast<OwnCardTableViewCell *>(list->tableView()->cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("张三"));
    EXPECT_EQ(cell->subtitleLabel()->text(), QStringLiteral("展会顾问"));
    EXPECT_EQ(cell->subtitleLabel01()->text(), QStringLiteral("华东会展联盟"));
    EXPECT_EQ(list->tableView()->rectForRow({0, 1}).height(), 100);
    shot(QStringLiteral("people_own_cards"));

    list->addCardAction();
    auto *editor = dynamic_cast<Editor *>(top());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), QStringLiteral("添加名片"));
    // A new card has the nine input rows only; the tenth, for the QR code, appears with a saved
    // card.
    EXPECT_EQ(editor->tableView()->numberOfRows(0), 9);
    editor->fieldAt(0)->setText(QStringLiteral("张三"));
    editor->fieldAt(1)->setText(QStringLiteral("顾问"));
    editor->finishBtnClicked();
    ASSERT_TRUE(waitUntil([&] { return top() == list; }));
    const auto sent = lastRequest(QStringLiteral("addUserCard")).fields;
    // All nine inputs are sent, filled or not, and no id, since the card doesn't exist yet.
    EXPECT_EQ(sent.size(), 9);
    EXPECT_EQ(sent.value(QStringLiteral("p.userCard.title")), QStringLiteral("顾问"));
    // value() also returns an empty string for a missing key, so contains() is needed to show that
    // the empty address was really sent.
    EXPECT_TRUE(sent.contains(QStringLiteral("p.userCard.address")));
    EXPECT_EQ(sent.value(QStringLiteral("p.userCard.address")), QString());
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 3; })) << "the list reloads on return";
}

TEST_F(OwnCardsTest, ARefusedSaveKeepsTheEditorOpen)
{
    CardList *list = showList();
    list->addCardAction();
    auto *editor = dynamic_cast<Editor *>(top());
    ASSERT_NE(editor, nullptr);
    editor->finishBtnClicked(); // every field empty: the back end wants a name
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(top(), editor);
    // The flag stays at 1, so the user can correct the fields and save again.
    EXPECT_EQ(editor->editFlag(), 1);
}

TEST_F(OwnCardsTest, SendingModeConfirmsSendsOrReturnsToTheRoot)
{
    CardList *list = showList(1, 2003);
    list->tableView()->tapRow({0, 1});
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("确定要发送此张名片给对方？"));
    // Button 1 confirms. The screens then unwind to the root of the stack, not just back one step.
    alerts->answer(1);
    ASSERT_TRUE(waitUntil([&] { return top() == root; }));
    // p.id is the tapped card, row 1 being 8002, and p.int1 is the receiver passed to showList.
    EXPECT_EQ(lastRequest(QStringLiteral("sendContacts")).fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QStringLiteral("8002")}, {QStringLiteral("p.int1"), QStringLiteral("2003")}}));

    // Forgets the send made above, so that the zero below speaks for the second round alone.
    backend.clearRequests();
    // This builds a new window and stack and points root at the new bottom screen, so the
    // comparison below isn't made with the old one.
    list = showList(1, 2003);
    list->tableView()->tapRow({0, 0});
    // Button 0 sends nothing but still goes back to the root, and does so at once, without waiting
    // for a reply.
    alerts->answer(0);
    EXPECT_EQ(top(), root);
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/sendContacts")), 0);
}

TEST_F(OwnCardsTest, ASwipeDeletesTheCardAtOnce)
{
    CardList *list = showList(1);
    ASSERT_TRUE(list->tableView()->showDeleteConfirmation({0, 0}));
    list->tableView()->confirmDelete();
    // Checked without waiting: the row leaves the list before the back end has answered, taking
    // the two cards to one.
    EXPECT_EQ(list->dataArray().size(), 1);
    ASSERT_TRUE(waitForRequests(QStringLiteral("delUserCard"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("delUserCard")).fields.value(QStringLiteral("p.id")), QStringLiteral("8001"));
}

TEST_F(OwnCardsTest, EditorOfAnOwnCardTogglesEditingOpensTheCodeAndSavesWithTheId)
{
    // logInAs sets only the cookie and the login flag. The code screen's userId of 1024 needs this
    // entry; the wrapped contact's own user is 2002.
    UserDefaults::standard().setValue(SessionKeys::kLoginUserId, QStringLiteral("1024"));
    Editor *editor = showEditor(1, sampleCard());
    EXPECT_EQ(editor->title(), QStringLiteral("名片详情"));
    // Nine fields plus the QR code row, which is why the tap below goes to index 9.
    EXPECT_EQ(editor->tableView()->numberOfRows(0), 10);
    EXPECT_TRUE(editor->fieldAt(0)->isReadOnly());
    shot(QStringLiteral("people_card_editor"));
    EXPECT_EQ(rightTitle(editor), QStringLiteral("编辑"));

    editor->tableView()->tapRow({0, 9});
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVMyQRCodeViewController"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("myTitle")).toString(), QStringLiteral("名片二维码"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("tipTitle")).toString(), QStringLiteral("扫描二维码，添加对方名片"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("actionId")).toInt(), 3);
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("userId")).toInt(), 1024);
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("lId")).toInt(), 8001);
    nav->popToViewController(editor, false);

    // "编辑" then "取消" sends nothing and keeps what was typed.
    editor->rightBBIClicked();
    // Editing takes the code row away, leaving the nine inputs; leaving edit mode brings it back.
    EXPECT_EQ(editor->tableView()->numberOfRows(0), 9);
    EXPECT_EQ(rightTitle(editor), QStringLiteral("取消"));
    editor->fieldAt(1)->setText(QStringLiteral("总经理"));
    // The same button now acts as cancel. It ends editing without restoring the old title, so the
    // typed text is still there for the save further down.
    editor->rightBBIClicked();
    EXPECT_EQ(editor->tableView()->numberOfRows(0), 10);
    EXPECT_EQ(editor->fieldAt(1)->text(), QStringLiteral("总经理"));
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/updateUserCard")), 0);

    // Edit mode has to be entered again before saving, because the cancel above left it.
    editor->rightBBIClicked();
    editor->finishBtnClicked();
    // A saved change is recognised by the flag falling to 0, whereas adding a card is recognised
    // by the return to the list.
    ASSERT_TRUE(waitUntil([&] { return editor->editFlag() == 0; }));
    const auto sent = lastRequest(QStringLiteral("updateUserCard")).fields;
    EXPECT_EQ(sent.value(QStringLiteral("p.userCard.id")), QStringLiteral("8001"));
    EXPECT_EQ(sent.value(QStringLiteral("p.userCard.title")), QStringLiteral("总经理"));
    // The nine inputs plus p.userCard.id, which tells the back end which card to change.
    EXPECT_EQ(sent.size(), 10);
}

TEST_F(OwnCardsTest, ReturnMovesDownTheForm)
{
    Editor *editor = showEditor(0, {});
    editor->fieldAt(0)->setFocus();
    QTest::keyClick(editor->fieldAt(0), Qt::Key_Return);
    EXPECT_TRUE(editor->fieldAt(1)->hasFocus());
}

TEST_F(OwnCardsTest, SomebodysCardShowsFilledFieldsAndOffersTheirActions)
{
    Editor *editor = showEditor(2, sampleCard());
    // Empty fields get no row in this mode, so row numbers depend on the card: with three fields
    // filled, the phone is row 2.
    ASSERT_EQ(editor->tableView()->numberOfRows(0), 3); // name, title, phone
    shot(QStringLiteral("people_somebodys_card"));
    QLabel *label = editor->tableView()->cellForRow({0, 2})->contentView()->findChild<QLabel *>();
    EXPECT_EQ(label->text(), QStringLiteral("电话"));
    // Tapping the phone row doesn't dial; it puts up a sheet that offers the call.
    editor->tableView()->tapRow({0, 2});
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown()[0].title, QStringLiteral("拨打电话"));
    EXPECT_EQ(sheets->shown()[0].otherTitles, QStringList{QStringLiteral("呼叫 021-60000000")});
    editor->tableView()->tapRow({0, 0});
    EXPECT_EQ(sheets->shown().size(), 1u) << "the name row offers nothing";

    editor->messageBtnClicked();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("ChatViewController"));
    // The chat partner is the contact's user id as text, while the chat's title is the name on the
    // card.
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("chatter")).toString(), QStringLiteral("2002"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("title")).toString(), QStringLiteral("张三"));
    nav->popToViewController(editor, false);
    editor->productBtnClicked();
    ASSERT_NE(topPlaceholder(), nullptr);
    // The contact was given no ee_id, and it is still passed on, as 0, beside the enterprise and
    // the user.
    EXPECT_EQ(topPlaceholder()->properties(),
              (QVariantMap{{QStringLiteral("ee_id"), 0}, {QStringLiteral("enterprise_id"), 88}, {QStringLiteral("from_user_id"), 2002}}));
}

TEST_F(OwnCardsTest, TheStrangerFormHasNineRowsMovesFocusInItsOrderAndSavesNothing)
{
    auto *form = showNamed<Stranger>(QStringLiteral("KIVStrangerCardDetailViewController"), {{QStringLiteral("operationFlag"), 0}});
    EXPECT_EQ(form->title(), QStringLiteral("名片信息"));
    EXPECT_EQ(Stranger::rowLabels().first(), QStringLiteral("姓名"));
    EXPECT_EQ(Stranger::rowLabels().last(), QStringLiteral("网址"));
    ASSERT_EQ(form->tableView()->numberOfRows(0), 9);
    shot(QStringLiteral("people_stranger_card"));
    EXPECT_EQ(form->tableView()->rectForRow({0, 0}).height(), 100);
    // The first row alone is 100 high, so nine rows don't fit the 568-high phone screen, and the
    // loop needs the inputs of rows further down.
    form->tableView()->resize(320, 1400); // every row on screen
    QCoreApplication::processEvents();
    // 姓名 → 职务 → 手机 → 座机 → 传真 → 邮箱 → 地址.
    const int order[] = {0, 2, 3, 4, 5, 6, 7};
    // Works on neighbouring pairs, so seven entries give six key presses. Row 1 isn't in the
    // chain: Return in row 0 goes to row 2. Row 7 is only ever a target, as it is a multi-line
    // input and the cast to QLineEdit would give null.
    for (int i = 0; i + 1 < int(std::size(order)); ++i) {
        auto *field = qobject_cast<QLineEdit *>(form->inputAt(order[i]));
        ASSERT_NE(field, nullptr) << order[i];
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(form->inputAt(order[i + 1])->hasFocus()) << "after row " << order[i];
    }
    EXPECT_NE(qobject_cast<QPlainTextEdit *>(form->inputAt(7)), nullptr);
    form->finishBtnClicked();
    // Only a fixed watch can show that the save button sends no request; there is no reply to wait
    // for.
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/allInOne")), 0);

    // Showing a second screen replaces the window, so the first form must not be used after this
    // line. With flag 1 the inputs are disabled and no save button is visible.
    auto *readOnly = showNamed<Stranger>(QStringLiteral("KIVStrangerCardDetailViewController"), {{QStringLiteral("operationFlag"), 1}});
    EXPECT_FALSE(readOnly->inputAt(0)->isEnabled());
    EXPECT_EQ(footerButton(readOnly, QStringLiteral("保 存")), nullptr);
}

} // namespace
