/*
 * Drives the user's own card screen through showing, editing, saving and reading a photographed
 * card. Each test calls open(), which pushes the card over a placeholder root, and then
 * rightBBIClicked() to switch from showing to editing, since the fields start out locked. Outcomes
 * are read from the delegate's counter, the recorded alerts and the requests the back end
 * received. Replies arrive through the event loop, so tests wait for a visible effect before they
 * check the rest.
 */
#include "MeTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "core/net/SessionKeys.h"
#include "shell/me/KIVUserInfoMeViewController.h"
#include "shell/me/MeDelegates.h"

namespace {
using Field = KIVUserInfoMeViewController::Field;

// Saves are counted, not just flagged, so that a loop can tell the second save from the first.
struct RecordingDelegate : KIVUserInfoMeViewControllerDelegate
{
    void updateHeadIconSuccess(const QString &path) override { avatars << path; }
    void updateUserInfoMeSuccess() override { ++saved; }
    QStringList avatars;
    int saved = 0;
};

// The id matches the logged-in user 1024, which the back end requires before it accepts a change.
// For sex, 1 is 男 and 0 is 女.
UserDetail sampleUser(int sex)
{
    UserDetail me;
    me.lId = 1024;
    me.usercard_id = 77;
    me.realname = QStringLiteral("张三");
    me.mobile = QStringLiteral("13800000000");
    me.org = QStringLiteral("上海会展科技有限公司");
    me.sex = sex;
    me.avatar = QStringLiteral("upload/avatar/1024.png");
    return me;
}
} // namespace

class OwnCardTest : public MeTest
{
protected:
    void open(int sex = 1)
    {
        // The card needs a screen beneath it, or it would have nowhere to go when a save makes it
        // leave.
        auto *root = new PlaceholderViewController(QStringLiteral("root"), {});
        show(root);
        card = new KIVUserInfoMeViewController;
        // Flag, delegate and user are all set before the push, so the card has them by the time it
        // is first shown.
        card->operationFlag = 1;
        card->delegate = &delegate;
        card->meUserInfo = sampleUser(sex);
        nav->pushViewController(card, false);
        QCoreApplication::processEvents();
    }

    KIVUserInfoMeViewController *card = nullptr;
    RecordingDelegate delegate;
};

TEST_F(OwnCardTest, RolesDecideWhichFieldsUnlock)
{
    struct Case { QString roles; bool companyLocked; };
    // The value is a run of role digits, not a number: 2 locks the company fields even as the
    // second digit of 12, while 4 or an empty value leaves them open.
    const Case cases[] = {{QStringLiteral("2"), true}, {QStringLiteral("12"), true}, {QStringLiteral("4"), false}, {QString(), false}};
    for (const Case &c : cases) {
        // Written before the card is opened, so that a fresh card meets this case's roles.
        UserDefaults::standard().setValue(SessionKeys::kLoginUserEEType, c.roles);
        open();
        for (Field f : {Field::Name, Field::Company, Field::Web})
            EXPECT_FALSE(card->isFieldEditable(f)) << "showing mode locks everything";
        card->rightBBIClicked();
        for (Field f : {Field::Name, Field::Duty, Field::Phone, Field::Tel, Field::Fax, Field::Email})
            EXPECT_TRUE(card->isFieldEditable(f)) << c.roles.toStdString();
        // These three follow the role, unlike the six above, which unlock in every case.
        for (Field f : {Field::Company, Field::Address, Field::Web})
            EXPECT_EQ(card->isFieldEditable(f), !c.companyLocked) << c.roles.toStdString();
    }
}

TEST_F(OwnCardTest, EmptyMobileAndNameGiveOneAlertAndNoRequest)
{
    open();
    card->rightBBIClicked();
    card->setFieldText(Field::Phone, QString());
    card->setFieldText(Field::Name, QString());
    card->finishBtnClicked();
    ASSERT_EQ(alerts->shown().size(), 1u);
    // Both complaints share one alert, mobile before name, and each ends with its own line break.
    EXPECT_EQ(alerts->shown().front().message, QStringLiteral("手机号码不能为空\n姓名不能为空\n"));
    // Gives a wrongly queued request the chance to go out before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/updateMyInfo")), 0);
}

TEST_F(OwnCardTest, SavingSendsTheShownSexAndLeaves)
{
    struct Case { int sex; QString choice; QString sent; };
    // The first case makes no choice, so a stored 0 must go out as 0 and not be taken for a
    // missing value. The others change 0 to 1 and 1 to 0 through the picker.
    const Case cases[] = {{0, QString(), QStringLiteral("0")}, {0, QStringLiteral("男"), QStringLiteral("1")}, {1, QStringLiteral("女"), QStringLiteral("0")}};
    // The delegate lives through the whole loop, so its counter is expected to reach 1, 2 and 3 in
    // turn.
    int expectedSaves = 0;
    for (const Case &c : cases) {
        open(c.sex);
        card->rightBBIClicked();
        card->setFieldText(Field::Duty, QStringLiteral("总经理"));
        if (!c.choice.isEmpty()) {
            card->tableView()->tapRow({0, 4});
            EXPECT_TRUE(card->isPickerShown());
            card->chooseSex(c.choice);
            // The choice has to survive closing the picker, which is why the shown value is read
            // afterwards.
            card->hideMyPickerView();
            EXPECT_EQ(card->shownSex(), c.choice);
        }
        card->finishBtnClicked();
        ++expectedSaves;
        // The delegate is told only after the back end has answered, so the request is certain to
        // be recorded once this wait ends.
        ASSERT_TRUE(waitUntil([&] { return delegate.saved == expectedSaves; }));
        const auto sent = backend.requests(QStringLiteral("/app/updateMyInfo")).last().fields;
        EXPECT_EQ(sent.value(QStringLiteral("p.myinfo.sex")), c.sent);
        EXPECT_EQ(sent.value(QStringLiteral("p.myinfo.id")), QStringLiteral("1024"));
        EXPECT_EQ(sent.value(QStringLiteral("p.myinfo.title")), QStringLiteral("总经理"));
        // The company was not touched, yet it is sent too: a save carries unchanged fields along
        // with the edited duty, which travels as title.
        EXPECT_EQ(sent.value(QStringLiteral("p.myinfo.org")), QStringLiteral("上海会展科技有限公司"));
        // Only addresses are compared, so the check holds even if leaving has destroyed the card.
        EXPECT_NE(top(), static_cast<ViewController *>(card)) << "a saved screen leaves";
    }
}

TEST_F(OwnCardTest, CancelledEditSendsNothingAndRestoresTheFields)
{
    open();
    card->rightBBIClicked();
    card->setFieldText(Field::Name, QStringLiteral("王五"));
    // The same button that started editing cancels it when pressed again.
    card->rightBBIClicked();
    EXPECT_EQ(card->editFlag(), 0);
    // Editing is entered once more to show that the fields hold the original name and not the
    // dropped 王五.
    card->rightBBIClicked();
    EXPECT_EQ(card->fieldText(Field::Name), QStringLiteral("张三"));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/updateMyInfo")), 0);
}

TEST_F(OwnCardTest, BusinessRefusalStaysInEditMode)
{
    open();
    // Changed on the open card only; the session still belongs to 1024, so the two ids disagree
    // when the save arrives.
    card->meUserInfo->lId = 1025; // not the logged-in user: the back end refuses
    card->rightBBIClicked();
    card->finishBtnClicked();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->shown().front().message, QStringLiteral("只能修改自己的信息"));
    // A refusal must not pass for a save: the card stays on top, still editing, and the delegate
    // hears nothing.
    EXPECT_EQ(top(), static_cast<ViewController *>(card));
    EXPECT_EQ(card->editFlag(), 1);
    EXPECT_EQ(delegate.saved, 0);
}

TEST_F(OwnCardTest, PhotographedCardFillsTheFieldsWithProgress)
{
    open();
    card->rightBBIClicked();
    QImage photo(200, 120, QImage::Format_RGB32);
    // The picture is blank, so the values that appear later come from the sample back end's reply
    // and not from anything in the image.
    photo.fill(Qt::white);
    // Stands in for the camera and hands the photo over at once, so the upload has already begun
    // when cardAction() returns.
    ImagePicker::picker() = [&](ViewController *, ImagePicker::Source source, std::function<void(const QImage &)> picked) {
        EXPECT_EQ(source, ImagePicker::Source::Camera);
        picked(photo);
    };
    card->cardAction();
    ASSERT_NE(card->ringHUD(), nullptr);
    EXPECT_EQ(card->ringHUD()->labelText(), QStringLiteral("上传中..."));
    // Read before the event loop has run, hence still 0%.
    EXPECT_EQ(card->ringHUD()->detailsLabelText(), QStringLiteral("0% 完成"));
    ASSERT_TRUE(waitUntil([&] { return card->fieldText(Field::Name) == QStringLiteral("李雷"); }));
    EXPECT_EQ(card->ringHUD()->labelText(), QStringLiteral("上传成功"));
    EXPECT_EQ(card->ringHUD()->mode(), ProgressHud::Mode::SuccessMark);
    EXPECT_DOUBLE_EQ(card->ringHUD()->progress(), 1.0);
    // Several values for one field are joined with nothing between them: 13900000002 and
    // 13900000003 give these 22 digits, and the company name is built the same way.
    EXPECT_EQ(card->fieldText(Field::Phone), QStringLiteral("1390000000213900000003"));
    EXPECT_EQ(card->fieldText(Field::Company), QStringLiteral("蓝海贸易有限公司蓝海集团"));
    EXPECT_EQ(card->fieldText(Field::Fax), QString());
    const auto sent = backend.requests(QStringLiteral("/app/addContactsCard"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().fields.value(QStringLiteral("p.int1")), QStringLiteral("3"));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/updateMyInfo")), 0) << "nothing is saved until 保 存";
    // The finished hint is taken away by a timer, which moves only with the manual clock.
    clock->advance(1000);
    EXPECT_EQ(blockingHints(), 0);
}

TEST_F(OwnCardTest, ReturnKeyMovesThroughTheFieldsAndStopsAtTheWebAddress)
{
    open();
    card->rightBBIClicked();
    // Qt gives keyboard focus only within the active window; without this, focusWidget() could be
    // null.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    // Asks the card each time instead of keeping a pointer, as an editor may be replaced when the
    // table changes.
    const auto editor = [&](Field f) { return card->editorOf(f); };
    ASSERT_NE(editor(Field::Name), nullptr);
    editor(Field::Name)->setFocus();
    for (Field next : {Field::Duty, Field::Phone, Field::Tel, Field::Fax, Field::Email, Field::Address}) {
        // The key goes to whichever widget has focus, so each press starts where the last one
        // ended: six presses lead from the name to the address.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("field%1").arg(int(next)));
    }
    ASSERT_NE(editor(Field::Web), nullptr);
    // Focus is set directly, so this check does not depend on how the address field treats the
    // key.
    editor(Field::Web)->setFocus();
    QTest::keyClick(editor(Field::Web), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor(Field::Web));
}

TEST_F(OwnCardTest, FailedCardUploadLeavesNoBlockingHint)
{
    open();
    card->rightBBIClicked();
    // Stopped only now, because logging in needed it running.
    backend.stop();
    card->netRequestAddContactsCard(QByteArray("jpeg bytes"));
    EXPECT_EQ(blockingHints(), 1);
    // A failed connection may take a while to be reported, so the wait is longer than usual.
    ASSERT_TRUE(waitUntil([&] { return card->ringHUD() && card->ringHUD()->labelText() == QStringLiteral("上传失败"); }, 10000));
    EXPECT_EQ(card->ringHUD()->mode(), ProgressHud::Mode::ErrorMark);
    clock->advance(1000);
    EXPECT_EQ(blockingHints(), 0);
    // A failed upload must leave the fields as they were.
    EXPECT_EQ(card->fieldText(Field::Name), QStringLiteral("张三"));
}

TEST_F(OwnCardTest, LongerAddressGrowsItsRowAndKeepsTheTyping)
{
    // Role 4 leaves the address editable; role 2 would lock it and the typing below could not
    // work.
    UserDefaults::standard().setValue(SessionKeys::kLoginUserEEType, QStringLiteral("4"));
    open();
    card->rightBBIClicked();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    const int before = card->tableView()->rectForRow({0, 10}).height();
    EXPECT_EQ(before, 50);
    // The row lies far down the table and is brought into view before its editor is asked for.
    card->tableView()->scrollToRow({0, 10});
    QCoreApplication::processEvents();
    auto *address = qobject_cast<QPlainTextEdit *>(card->editorOf(Field::Address));
    ASSERT_NE(address, nullptr);
    address->setFocus();
    address->insertPlainText(QStringLiteral("上海市浦东新区世博大道一号国际会展中心北门三楼三零一室")); // as an input method commits
    QCoreApplication::processEvents();
    EXPECT_GT(card->tableView()->rectForRow({0, 10}).height(), before);
    // Growing the row may rebuild its cell, so the editor is fetched again and the earlier pointer
    // is not used any more.
    auto *now = qobject_cast<QPlainTextEdit *>(card->editorOf(Field::Address));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), now);
    // An X at the very end shows that the cursor, and not just the focus, stayed behind the
    // inserted text.
    QTest::keyClicks(now, QStringLiteral("X"));
    EXPECT_TRUE(card->fieldText(Field::Address).endsWith(QStringLiteral("三零一室X"))) << card->fieldText(Field::Address).toStdString();
}
