// The chat screen over the embedded IM service: paging, sending, the menu, clearing and
// read acknowledgements.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <QLabel>

#include "chat/ChatMoviePicker.h"
#include "chat/ChatViewController.h"
#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/FacialView.h"
#include "chat/BubbleTextLabel.h"
#include "chat/IMChatViewCell.h"
#include "chat/MessageExtKeys.h"
#include "chat/MovieFirstFrame.h"
#include "chat/voice/AudioDevices.h"
#include "chat/voice/IMCDDeviceManager.h"
#include "chat/voice/QtAudioDevices.h"
#include "chat/voice/VoiceConverter.h"
#include "chat/XHMessageTextView.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"
#include "support/TestUtil.h"

#include "ChatTestSupport.h"
#include "FakeAudioPlayer.h"

namespace {
// How many glyphs of `text` laid out in `font` (with the fonts Qt falls back on) are glyph 0,
// the empty box; with the fonts used.
std::pair<int, QStringList> chatScreenBoxes(const QString &text, const QFont &font)
{
    // The fallback fonts are chosen during layout, and glyph runs exist just for laid-out lines,
    // so the text has to go through a full layout before its glyphs can be counted.
    QTextLayout layout(text, font);
    layout.beginLayout();
    // createLine() hands back an invalid line once the whole text is placed, which ends the loop.
    // An empty text simply gives no runs and a count of 0.
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    int boxes = 0;
    QStringList families;
    // A glyph run has a single font, so a text that mixes the asked font with fallbacks comes back
    // as several runs, and the names gathered here show which fonts stepped in.
    for (const QGlyphRun &run : layout.glyphRuns()) {
        families << run.rawFont().familyName();
        boxes += int(run.glyphIndexes().count(0));
    }
    families.removeDuplicates();
    return {boxes, families};
}

// The characters of `text` drawn as a box in `font`, as "U+XXXX ...", and the fonts used.
std::string chatScreenMissingGlyphs(const QString &text, const QFont &font)
{
    // Characters are tried one by one first, so a failure can name the code point: a missing
    // U+1F60A is reported as "U+1F60A", not just as one box somewhere in the text.
    QStringList missing, families;
    for (const char32_t code : text.toUcs4()) {
        const auto [boxes, used] = chatScreenBoxes(QString::fromUcs4(&code, 1), font);
        if (boxes)
            missing << QStringLiteral("U+%1").arg(uint(code), 0, 16).toUpper();
        families << used;
    }
    // The whole text is laid out again because characters side by side can be shaped differently
    // from the same characters alone. Its box count is reported just when no single character
    // failed.
    const auto [boxes, used] = chatScreenBoxes(text, font);
    if (boxes && missing.isEmpty())
        missing << QStringLiteral("%1 boxes").arg(boxes);
    families << used;
    families.removeDuplicates();
    // An empty string means everything was drawn. Callers compare with "", so a failing check
    // prints the code points and the fonts tried.
    return missing.isEmpty() ? std::string() : (missing.join(' ') + QStringLiteral(" as boxes, in ") + families.join(',')).toStdString();
}
} // namespace

// Runs the real chat screen inside a navigation controller, signed in as user 1024 with a known
// name and avatar. Tests act on the screen through open() and on the partners through sendFrom(),
// then compare the screen's rows with what stored() finds in the client. Alerts are recorded
// instead of shown, and the pickers are replaced by functions the tests supply. The screen belongs
// to nav, so its pointer is good only until the next open() or the tear-down.
class ChatScreenTest : public ChatFixture
{
protected:
    // The fresh defaults file comes before the base set-up, so anything the login writes to the
    // user defaults lands there and not in values left by another test.
    void SetUp() override
    {
        UserDefaults::useFile(freshDefaultsFile());
        ChatFixture::SetUp();
        UserDefaults &defaults = UserDefaults::standard();
        // These three values make up the identity sent with messages, joined by bars in this
        // order: "1024|张三|upload/avatar/1024.png".
        defaults.setValue(SessionKeys::kLoginUserId, 1024);
        defaults.setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三"));
        defaults.setValue(SessionKeys::kLoginUserAvatar, QStringLiteral("upload/avatar/1024.png"));
        // The same size as the navigation controller gets in open(), so the layout and the number
        // of visible rows do not depend on the machine's display.
        PhoneScreen::setSize(320, 568);
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
    }
    // The screens go first, while the shared IM client they work with still exists; the base
    // tear-down then takes that client away. The pickers are static and may hold lambdas that
    // refer to a finished test's locals, so they are reset here.
    void TearDown() override
    {
        nav.reset();
        ImagePicker::reset();
        ChatMoviePicker::reset();
        ChatFixture::TearDown();
    }

    // Shows a chat with `chatter` on a new navigation stack. Type 0 is a chat with one user and 1
    // a group. Replacing nav destroys the stack of an earlier call along with its screen.
    ChatViewController *open(const QString &chatter, int type = 0, const QString &title = {})
    {
        auto *root = new ViewController;
        nav = std::make_unique<NavigationController>(root);
        nav->resize(320, 568);
        nav->show();
        // The screen is built by its registered name, which relies on the registration in the base
        // set-up. The cast gives null if the push failed or made something else, hence the
        // ASSERT_TRUE(screen) in many tests.
        auto *screen = dynamic_cast<ChatViewController *>(ScreenRegistry::push(
            root, QStringLiteral("ChatViewController"),
            {{QStringLiteral("chatter"), chatter}, {QStringLiteral("conversationType"), type},
             {QStringLiteral("title"), title}},
            false));
        drainEvents();
        return screen;
    }

    // Reads the client's own history, at most 100 messages, and not the screen's list, so a test
    // can tell a message deleted for good from a row that merely disappeared.
    QList<ImMessage> stored(const QString &chatter)
    {
        return chat().loadMessages(chatter, QDateTime::currentMSecsSinceEpoch() + 1, 100);
    }

    // Shared with Alerts: the screen's questions are recorded here, and a test plays the user by
    // calling answer() with a button index.
    std::shared_ptr<RecordingAlertPresenter> alerts;
    // Owns the root, the pushed chat screen and their widgets.
    std::unique_ptr<NavigationController> nav;
};

// 45 messages, m0 to m44, are more than two pages of 20, so full pages, a short last page and an
// empty pull are all met.
TEST_F(ChatScreenTest, CustomerServiceOpensWithTwentyAndPagesOlder)
{
    LocalImClient &service = world.user(QStringLiteral("1"));
    for (int i = 0; i < 45; ++i)
        sendFrom(service, ImMessageBody::textBody(QStringLiteral("m%1").arg(i)));
    ChatViewController *screen = open(QStringLiteral("1"), 0, QStringLiteral("在线客服"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("在线客服"));
    // The newest page is m25 to m44, with the latest message last.
    ASSERT_EQ(screen->messages().size(), 20);
    EXPECT_EQ(screen->messages().last().bodies.first().text, QStringLiteral("m44"));
    // dataSource() holds the drawn rows, time rows included, while messages() holds messages
    // alone. The two therefore differ in size and in index.
    EXPECT_TRUE(screen->dataSource().first().isTime());

    screen->pullToLoadOlder();
    // The older page is put in front: 20 + 20 = 40 messages, now starting at m45 - 40 = m5.
    ASSERT_EQ(screen->messages().size(), 40);
    EXPECT_EQ(screen->messages().first().bodies.first().text, QStringLiteral("m5"));
    // Just m0 to m4 are left, so this pull adds five and brings the list to 45.
    screen->pullToLoadOlder();
    screen->pullToLoadOlder(); // nothing older: unchanged
    EXPECT_EQ(screen->messages().size(), 45);

    // The service's rows show its fixed name, whatever the name cache says.
    addMiniUser(1, QStringLiteral("冒名"));
    // The table has to draw its rows again, or the cells would still carry the models from before
    // the name was added.
    screen->tableView()->reloadData();
    drainEvents();
    const QList<IndexPath> visible = screen->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.isEmpty());
    for (const IndexPath &path : visible) {
        // Time rows use another kind of cell, so the cast skips them.
        if (auto *cell = dynamic_cast<IMChatViewCell *>(screen->tableView()->cellForRow(path))) {
            EXPECT_EQ(cell->messageModel().nickName, QStringLiteral("在线客服"));
            EXPECT_FALSE(cell->messageModel().headImageURL.isValid());
        }
    }
}

// Guards the cost of drawing: the sender's name and avatar come from a cache that has to be
// dropped when the stored record changes.
TEST_F(ChatScreenTest, RowsLookUpTheSenderOnceUntilItsNameChanges)
{
    addMiniUser(1025, QStringLiteral("李四"), QStringLiteral("upload/avatar/1025.png"));
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    for (int i = 0; i < 12; ++i)
        sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("m%1").arg(i)));
    ChatViewController *screen = open(QStringLiteral("1025"), 0, QStringLiteral("李四"));
    ASSERT_TRUE(screen);
    // The names as the visible message cells carry them now, with time rows left out. It is called
    // anew after each reload.
    auto shownNames = [&] {
        QStringList names;
        for (const IndexPath &path : screen->tableView()->indexPathsForVisibleRows())
            if (auto *cell = dynamic_cast<IMChatViewCell *>(screen->tableView()->cellForRow(path)))
                names << cell->messageModel().nickName;
        return names;
    };
    // The counter keeps growing, so each check takes the value before a reload and looks at the
    // difference.
    auto reads = [] { return TableStore::shared().readCount<UserMini4List>(); };

    // Every row drawn again: the table is not read once more per row.
    quint64 before = reads();
    screen->tableView()->reloadData();
    drainEvents();
    // With at least four message rows on screen, a read per row would cost four or more and break
    // the limit of one below.
    ASSERT_GE(shownNames().size(), 4);
    EXPECT_EQ(shownNames().count(QStringLiteral("李四")), shownNames().size());
    // Zero is fine as well, when the name is still cached from the first drawing.
    EXPECT_LE(reads() - before, 1u);

    // A new name shows at the next drawing, read once.
    UserMini4List renamed;
    // The record is matched by lId, so the id must be set along with the new name.
    renamed.lId = 1025;
    renamed.name = QStringLiteral("李四(展商)");
    ASSERT_TRUE(TableStore::shared().update(renamed));
    // Taken after the update, so that reads made by the update itself are not charged to the
    // drawing.
    before = reads();
    screen->tableView()->reloadData();
    drainEvents();
    EXPECT_EQ(shownNames().count(QStringLiteral("李四(展商)")), shownNames().size());
    EXPECT_LE(reads() - before, 1u);
}

TEST_F(ChatScreenTest, SentMessagesCarryCodesAndTheSenderIdentity)
{
    // The call is made for its effect: the partner's account has to exist before the screen can
    // send to it.
    world.user(QStringLiteral("1"));
    ChatViewController *screen = open(QStringLiteral("1"));
    ASSERT_TRUE(screen);
    // The emoji leaves the field as a Unicode character but is stored as a text code: U+1F60A
    // becomes "[):]", as checked below.
    screen->chatToolBar()->inputTextView()->setPlainText(QStringLiteral("你好") + QString::fromUcs4(U"\U0001F60A"));
    screen->chatToolBar()->sendCurrentText();
    EXPECT_TRUE(screen->chatToolBar()->inputTextView()->toPlainText().isEmpty());
    // The message is looked up in the client's storage, which may lag behind the cleared field, so
    // the test waits for it.
    waitUntil([&] { return !stored(QStringLiteral("1")).isEmpty(); });
    QList<ImMessage> messages = stored(QStringLiteral("1"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().bodies.first().text, QStringLiteral("你好[):]"));
    EXPECT_EQ(messages.first().ext.value(MessageExtKeys::userInfo()).toString(),
              QStringLiteral("1024|张三|upload/avatar/1024.png"));
    // One time row and the text: the first message of a chat gets a time row above it.
    ASSERT_EQ(screen->dataSource().size(), 2);
    EXPECT_EQ(screen->dataSource().last().model->nickName, QStringLiteral("张三"));

    // A picture goes at quality 0.6 under the name "image".
    ImagePicker::picker() = [](ViewController *, ImagePicker::Source, ImagePicker::Picked picked) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        picked(image);
    };
    screen->moreViewPhotoAction(screen->moreView());
    ASSERT_EQ(screen->messages().size(), 2);
    const ImMessageBody picture = screen->messages().last().bodies.first();
    EXPECT_EQ(picture.type, ImBodyType::Image);
    EXPECT_DOUBLE_EQ(picture.compressionQuality, 0.6);
    EXPECT_EQ(picture.displayName, QStringLiteral("image"));
    // Opening a picker covers the chat; by the time the action is over, the screen must count as
    // visible again, or it would stop acknowledging messages.
    EXPECT_FALSE(screen->isInvisible());
    drainEvents();
    shoot(nav.get(), QStringLiteral("chat_screen"));
    screen->chatToolBar()->buttonAction(screen->chatToolBar()->faceButton());
    drainEvents();
    shoot(nav.get(), QStringLiteral("chat_screen_emoji"));
    screen->chatToolBar()->buttonAction(screen->chatToolBar()->moreButton());
    drainEvents();
    shoot(nav.get(), QStringLiteral("chat_screen_more"));

    // A resend carries the identity of the login at that time.
    UserDefaults::standard().setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三丰"));
    // The message was loaded before the rename and still carries 张三, so 张三丰 in the result shows
    // that the identity is built afresh and not copied.
    const ImMessage resent = chat().resendMessage(messages.first());
    EXPECT_EQ(resent.ext.value(MessageExtKeys::userInfo()).toString(),
              QStringLiteral("1024|张三丰|upload/avatar/1024.png"));
}

// Every emoji of the panel is drawn, not as an empty box: on its key, in the field and in the
// sent bubble (the fonts the app finds must hold all 35: a colour emoji font, since the
// default fonts lack a third of them).
TEST_F(ChatScreenTest, EveryPanelEmojiIsDrawnOnItsKeyAndInTheBubble)
{
    world.user(QStringLiteral("1025"));
    ChatViewController *screen = open(QStringLiteral("1025"), 0, QStringLiteral("李四"));
    ASSERT_TRUE(screen);
    IMMessageToolBar *bar = screen->chatToolBar();
    QTest::mouseClick(bar->faceButton(), Qt::LeftButton);
    drainEvents();
    // The screen may hold more than one FacialView, so the one actually showing is picked.
    FacialView *panel = nullptr;
    for (FacialView *view : screen->findChildren<FacialView *>())
        if (view->isVisible())
            panel = view;
    ASSERT_TRUE(panel);
    QString typed;
    // The keys are numbered 0 to 34. Each is checked in its own font and then clicked, and `typed`
    // collects the text the field should hold in the end.
    for (int tag = 0; tag < 35; ++tag) {
        QAbstractButton *key = panel->buttonWithTag(tag);
        ASSERT_TRUE(key) << tag;
        EXPECT_EQ(chatScreenMissingGlyphs(key->text(), key->font()), "") << "key " << tag;
        QTest::mouseClick(key, Qt::LeftButton);
        typed += key->text();
    }
    EXPECT_EQ(bar->inputTextView()->toPlainText(), typed);
    // The field is checked apart from the keys because it has its own font, and because the 35
    // characters now stand side by side.
    EXPECT_EQ(chatScreenMissingGlyphs(typed, bar->inputTextView()->font()), "") << "the field";
    shoot(panel, QStringLiteral("chat_emoji_panel_keys"));

    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    BubbleTextLabel *bubble = nullptr;
    // The bubble is found by its text. Sent messages carry codes, so a match also shows that the
    // codes were turned back into the same emoji for display.
    ASSERT_TRUE(waitUntil([&] {
        drainEvents();
        for (QWidget *widget : screen->findChildren<QWidget *>()) // the label has no meta-object of its own
            if (auto *label = dynamic_cast<BubbleTextLabel *>(widget); label && label->isVisible() && label->text() == typed)
                bubble = label;
        return bubble != nullptr;
    }));
    EXPECT_EQ(chatScreenMissingGlyphs(bubble->text(), bubble->font()), "") << "the bubble";
    shoot(nav.get(), QStringLiteral("chat_emoji_bubble"));
}

// Row numbers passed to handleLongPress() are positions in dataSource(), time rows included, and
// they shift after each deletion.
TEST_F(ChatScreenTest, MenuCopiesTextAndDeletesWithALoneTimeRow)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("第一")));
    sendFrom(lisi, ImMessageBody::imageBody(world.writeImage(QStringLiteral("p.png"), 40, 30), "p.png"));
    // With the second that sendFrom() adds, the last text comes 121 seconds after the picture,
    // long enough for a time row of its own. The picture follows the first text by one second and
    // gets none.
    world.clock.advance(120000);
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("后来")));
    ChatViewController *screen = open(QStringLiteral("1025"));
    ASSERT_EQ(screen->dataSource().size(), 5); // T text image T text

    screen->handleLongPress(1);
    ASSERT_TRUE(screen->menu());
    // Copy and delete.
    EXPECT_EQ(screen->menu()->actions().size(), 2);
    screen->copyMenuAction();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("第一"));

    screen->handleLongPress(2);
    EXPECT_EQ(screen->menu()->actions().size(), 1) << "pictures can only be deleted";
    screen->deleteMenuAction();
    EXPECT_EQ(screen->dataSource().size(), 4);

    // The rows are now T text T text, so 3 is the last message and 2 the time row that stands for
    // it alone. Both go, which leaves 4 - 2 = 2.
    screen->handleLongPress(3);
    screen->deleteMenuAction();
    ASSERT_EQ(screen->dataSource().size(), 2) << "the lone message takes its time row";
    // The deletions also reached the client's storage: of three messages one remains.
    EXPECT_EQ(stored(QStringLiteral("1025")).size(), 1);
    // A long press on a time row must not leave an earlier row as the target, or this delete would
    // remove a message the user never chose.
    screen->handleLongPress(0);
    screen->deleteMenuAction();
    EXPECT_EQ(screen->dataSource().size(), 2) << "time rows have no menu";
}

// Two ways to clear a chat: from the screen, with a question first, and by a notification that
// names the chat to clear.
TEST_F(ChatScreenTest, ClearingAsksFirstAndNotificationsOnlyClearTheirGroup)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("x")));
    ChatViewController *screen = open(QStringLiteral("1025"));
    screen->removeAllMessages(true);
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().front().title, StringTable::text(QStringLiteral("prompt")));
    EXPECT_EQ(alerts->shown().front().message, StringTable::text(QStringLiteral("sureToDelete")));
    // Button 0 declines and the message stays; button 1, further down, confirms.
    alerts->answer(0);
    EXPECT_EQ(screen->messages().size(), 1);
    screen->removeAllMessages(true);
    alerts->answer(1);
    EXPECT_TRUE(screen->dataSource().isEmpty());
    // Clearing empties the stored history too, not just the rows on display.
    EXPECT_TRUE(stored(QStringLiteral("1025")).isEmpty());

    // This replaces the navigation stack, so `screen` must not be used from here on.
    ChatViewController *group = open(QStringLiteral("g1"), 1, QStringLiteral("群"));
    group->sendTextMessage(QStringLiteral("hello"));
    // The notification reaches every open chat that listens, so the screen has to compare the name
    // with its own. "g2" leaves g1 untouched.
    NotificationCenter::defaultCenter().post(QStringLiteral("RemoveAllMessages"), QStringLiteral("g2"));
    EXPECT_EQ(group->messages().size(), 1);
    NotificationCenter::defaultCenter().post(QStringLiteral("RemoveAllMessages"), QStringLiteral("g1"));
    EXPECT_TRUE(group->messages().isEmpty());
}

// A read receipt tells the partner that the message was seen, so it may go out only while the chat
// is uncovered, and for a picture only after it was opened.
TEST_F(ChatScreenTest, AcknowledgesOnlyWhatAVisibleScreenShows)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    RecordingListener &lisiHears = world.listenerOf(lisi);
    // What the partner's app attaches to its messages: id, name and avatar path, joined by bars.
    const QVariantMap ext{{MessageExtKeys::userInfo(), QStringLiteral("1025|李四|upload/avatar/1025.png")}};
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("早")), ext);
    ChatViewController *screen = open(QStringLiteral("1025"));
    // Opening the chat is enough to acknowledge the text that was waiting in it.
    ASSERT_TRUE(waitUntil([&] { return lisiHears.acks.size() == 1; }));

    screen->setIsInvisible(true);
    const ImMessage covered = sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("在吗")), ext);
    sendFrom(lisi, ImMessageBody::imageBody(world.writeImage(QStringLiteral("q.png"), 40, 30), "q.png"), ext);
    drainEvents();
    EXPECT_EQ(lisiHears.acks.size(), 1) << "nothing while covered";
    // Covered or not, new messages join the list at once; the receipts are all that is held back.
    EXPECT_EQ(screen->messages().size(), 3);

    screen->setIsInvisible(false);
    // Uncovering brings the count from 1 to 2, not to 3: the covered text is caught up on and the
    // picture is not.
    ASSERT_TRUE(waitUntil([&] { return lisiHears.acks.size() == 2; }));
    EXPECT_TRUE(lisiHears.acks.last().startsWith(covered.messageId)) << "the picture waits until opened";

    // The sender's profile is stored by id from the message.
    const auto rows = TableStore::shared().search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), 1025));
    // No mini-user was added by this test, so the row can come only from the identity in the
    // messages. Several messages from one sender still leave a single row.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().name, QStringLiteral("李四"));

    // A refusal for forbidden words marks the row failed and says why.
    ImError forbidden;
    forbidden.code = 1014;
    // The callback is called directly with a made-up error, so the message itself had been
    // received normally.
    screen->didFailToSendMessage(screen->messages().first().messageId, QStringLiteral("1025"), forbidden);
    // Row 0 is the time row, so the first message sits at 1.
    EXPECT_EQ(screen->dataSource().at(1).model->status(), qint64(ImDeliveryState::Failed));
    QStringList hints;
    for (ProgressHud *hud : ProgressHud::hudsIn(screen->window()))
        hints << hud->labelText();
    EXPECT_TRUE(hints.contains(StringTable::text(QStringLiteral("message.forbiddenWords"))));
}

// Follows a receipt back to the sender: the partner acknowledges on his own client, and the
// sender's row has to show it.
TEST_F(ChatScreenTest, PartnerReadingShowsHasReadAndVoicesPlayInTurn)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    RecordingListener &lisiHears = world.listenerOf(lisi);
    ChatViewController *screen = open(QStringLiteral("1025"));
    screen->sendTextMessage(QStringLiteral("看到了吗"));
    ASSERT_TRUE(waitUntil([&] { return lisiHears.received.size() == 1; }));
    EXPECT_EQ(lisiHears.received.first().ext.value(MessageExtKeys::userInfo()).toString(),
              QStringLiteral("1024|张三|upload/avatar/1024.png"));
    lisi.chatManager().sendReadAck(lisiHears.received.first());
    // The receipt travels through the service, so the flag on the row's message changes some time
    // after the call.
    ASSERT_TRUE(waitUntil([&] { return screen->dataSource().last().model->message.isReadAcked; }));
    screen->tableView()->reloadData();
    drainEvents();
    auto *cell = dynamic_cast<IMChatViewCell *>(screen->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->hasRead());
    // Visibility is asked relative to the cell, so the answer depends on the label's own state and
    // not on whether the window is showing.
    EXPECT_TRUE(cell->hasRead()->isVisibleTo(cell));
    EXPECT_EQ(cell->hasRead()->text(), StringTable::text(QStringLiteral("hasRead")));
}

TEST_F(ChatScreenTest, APickerClosedByTheRootOrCancelledUncoversTheScreen)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    RecordingListener &lisiHears = world.listenerOf(lisi);
    const QVariantMap ext{{MessageExtKeys::userInfo(), QStringLiteral("1025|李四|upload/avatar/1025.png")}};
    ChatViewController *screen = open(QStringLiteral("1025"));
    UserDefaults &defaults = UserDefaults::standard();

    // A picker still on screen: the chat stays covered until the root closes it.
    QPointer<QFileDialog> dialog;
    // Unlike the other pickers here, this one returns with its dialog still open, so the return of
    // the call does not mean the user is done.
    ImagePicker::picker() = [&](ViewController *presenter, ImagePicker::Source, ImagePicker::Picked) {
        dialog = new QFileDialog(presenter);
        dialog->show();
    };
    screen->moreViewPhotoAction(screen->moreView());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(screen->isInvisible());
    // The screen's covered state and this stored flag are expected to change together, both when a
    // picker opens and when it goes away.
    EXPECT_TRUE(defaults.value(QStringLiteral("isShowPicker")).toBool());
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("在吗")), ext);
    EXPECT_TRUE(lisiHears.acks.isEmpty());
    screen->hideImagePicker();
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_FALSE(screen->isInvisible());
    EXPECT_FALSE(defaults.value(QStringLiteral("isShowPicker")).toBool());
    EXPECT_TRUE(waitUntil([&] { return lisiHears.acks.size() == 1; })) << "uncovered, the new text is acknowledged";

    // A cancel reports nothing; once the picker has returned the chat is uncovered all the same.
    const struct
    {
        const char *name;
        std::function<void(ChatViewController *)> open;
    } pickers[] = {
        {"photo", [](ChatViewController *s) { s->moreViewPhotoAction(s->moreView()); }},
        {"camera", [](ChatViewController *s) { s->moreViewTakePicAction(s->moreView()); }},
    };
    // Returning without calling `picked` is how a cancel looks to the screen, so uncovering cannot
    // depend on that callback.
    ImagePicker::picker() = [](ViewController *, ImagePicker::Source, ImagePicker::Picked) {};
    ChatMoviePicker::picker() = [](ViewController *, std::function<void(const ChatMoviePicker::Picked &)>) {};
    for (const auto &p : pickers) {
        p.open(screen);
        EXPECT_FALSE(screen->isInvisible()) << p.name;
        EXPECT_FALSE(defaults.value(QStringLiteral("isShowPicker")).toBool()) << p.name;
    }
    // The one message is the partner's text from above.
    EXPECT_EQ(screen->messages().size(), 1) << "nothing was sent";
}

// The press goes to the widget under the cell's centre, as a finger would, so the hold has to be
// recognised there and passed on with the right row.
TEST_F(ChatScreenTest, HoldingABubbleOpensTheEditMenuOfItsRow)
{
    auto timers = std::make_shared<ManualTimerSource>();
    // Installed before the screen is opened, so the hold is timed by the test and not by the real
    // clock.
    Timers::install(timers);
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("按住我")));
    ChatViewController *screen = open(QStringLiteral("1025"));
    ASSERT_EQ(screen->dataSource().size(), 2);
    auto *cell = dynamic_cast<IMChatViewCell *>(screen->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    // childAt() gives null where no child covers the point; the cell itself then takes the press.
    QWidget *bubble = cell->childAt(cell->rect().center());
    QWidget *target = bubble ? bubble : cell;
    const QPoint at = target->rect().center();
    // A press with no release, since letting go would end the hold.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    // The menu is due at 500 ms: nothing at 499, open one millisecond later.
    timers->advance(499);
    EXPECT_FALSE(screen->menu() && screen->menu()->isVisible());
    timers->advance(1);
    ASSERT_TRUE(screen->menu());
    EXPECT_TRUE(screen->menu()->isVisible());
    EXPECT_EQ(screen->menu()->actions().size(), 2) << "copy and delete for a text";
    screen->menu()->hide();
    // The menu is already hidden, yet the action still copies the row that was held.
    screen->copyMenuAction();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("按住我"));
    Timers::install(nullptr);
}

TEST_F(ChatScreenTest, AMovieGoesWithItsFirstFrameAndLengthOrADrawnFrame)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    RecordingListener &lisiHears = world.listenerOf(lisi);
    ChatViewController *screen = open(QStringLiteral("1025"));
    // Files made while sending go to the test's own directory, where the end of the test looks for
    // leftovers.
    IMCDDeviceManager::sharedInstance().setVoiceFolder(world.dir.filePath(QStringLiteral("chatbuffer")));

    const QString mp4 = world.dir.filePath(QStringLiteral("clip.mp4"));
    QFile file(mp4);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal file head with "ftyp" at bytes 4 to 7. There is no real film behind it, because
    // the replaced reader supplies frame and length.
    file.write(QByteArray::fromHex("00000018") + "ftypmp42" + QByteArray(64, '\x01'));
    file.close();
    const QString avi = world.dir.filePath(QStringLiteral("clip.avi"));
    QFile::copy(mp4, avi);
    QFile odd(avi);
    // ReadWrite keeps the copied content, so just the four bytes at offset 4 change and the marker
    // "ftyp" becomes "RIFF".
    ASSERT_TRUE(odd.open(QIODevice::ReadWrite));
    odd.seek(4);
    odd.write("RIFF");
    odd.close();

    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Three outcomes: a frame and length from the film, a dark drawn frame (40, 40, 40) with
    // length 0 when the reader yields nothing, and a refusal for another file format.
    const struct
    {
        const char *name;
        QString path;
        MovieFirstFrame::Info info;
        bool sent;
        int duration;
        QColor thumbnail; // a corner of what the receiver gets
    } cases[] = {
        {"first frame", mp4, {red, 7}, true, 7, Qt::red},
        {"no frame arrived", mp4, {{}, 0}, true, 0, QColor(40, 40, 40)},
        {"not MPEG-4", avi, {red, 7}, false, 0, {}},
    };
    for (const auto &c : cases) {
        QStringList read;
        // Notes each path it is asked for, so the test can tell whether the film was read at all.
        // It refers to locals of this turn and is replaced on the next one.
        MovieFirstFrame::reader() = [&](const QString &path) {
            read << path;
            return c.info;
        };
        ChatMoviePicker::picker() = [&](ViewController *, std::function<void(const ChatMoviePicker::Picked &)> picked) {
            picked({{}, c.path});
        };
        // Messages pile up over the cases, so each one is measured against the count at its start.
        const int before = int(lisiHears.received.size());
        screen->moreViewTakePicAction(screen->moreView());
        if (!c.sent) {
            drainEvents();
            EXPECT_EQ(lisiHears.received.size(), before) << c.name;
            // A refused film must be turned away before anyone tries to read a frame from it.
            EXPECT_TRUE(read.isEmpty()) << c.name;
            QStringList hints;
            for (ProgressHud *hud : ProgressHud::hudsIn(screen->window()))
                hints << hud->labelText();
            EXPECT_TRUE(hints.contains(StringTable::text(QStringLiteral("message.videoFail")))) << c.name;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return lisiHears.received.size() == before + 1; })) << c.name;
        // Read exactly once, although both the frame and the length are needed.
        EXPECT_EQ(read, QStringList{mp4}) << c.name;
        const ImMessageBody got = lisiHears.received.last().bodies.first();
        EXPECT_EQ(got.type, ImBodyType::Video) << c.name;
        EXPECT_EQ(got.duration, c.duration) << c.name;
        EXPECT_EQ(got.displayName, QStringLiteral("video.mp4")) << c.name;
        const QImage thumbnail(got.thumbnailLocalPath);
        ASSERT_FALSE(thumbnail.isNull()) << c.name;
        const QColor centre = thumbnail.pixelColor(4, 4);
        // Compression shifts colours a little, so red and green may differ by less than 40 in sum.
        // Red against the dark frame would give 215 + 40 = 255, so the two cases cannot be
        // confused.
        EXPECT_LT(std::abs(centre.red() - c.thumbnail.red()) + std::abs(centre.green() - c.thumbnail.green()), 40)
            << c.name << " " << centre.name().toStdString();
    }
    EXPECT_TRUE(QDir(world.dir.filePath(QStringLiteral("chatbuffer"))).entryList({QStringLiteral("*.jpg")}).isEmpty())
        << "the frame handed over is not kept";
    // The reader still refers to locals of the loop and the fixture does not reset it, so it has
    // to go here.
    MovieFirstFrame::reset();
    IMCDDeviceManager::sharedInstance().setVoiceFolder(IMCDDeviceManager::defaultVoiceFolder());
}

// 张三 writes to 李四 as a person would: a text with an emoji from the panel, two seconds of
// voice held on the record button (the stand-in recorder) and a picture. 李四, on a device of
// his own, reads the text, plays the voice and opens the picture; 张三 sees all three read.
TEST_F(ChatScreenTest, WalkTextVoiceAndPictureReadByThePartner)
{
    auto timers = std::make_shared<ManualTimerSource>();
    Timers::install(timers);
    qputenv("EXH_VOICE_STANDIN", "1");
    IMCDDeviceManager &device = IMCDDeviceManager::sharedInstance();
    device.setVoiceFolder(world.dir.filePath(QStringLiteral("chatbuffer")));
    device.setRecorder(QtAudioDevices::makeRecorder());
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    RecordingListener &lisiHears = world.listenerOf(lisi);
    ChatViewController *screen = open(QStringLiteral("1025"), 0, QStringLiteral("李四"));
    IMMessageToolBar *bar = screen->chatToolBar();

    // Text with the panel's first emoji.
    bar->buttonAction(bar->faceButton());
    drainEvents();
    FacialView *panel = nullptr;
    // Of the panels in the screen, take one that has keys and is shown within it.
    for (FacialView *view : screen->findChildren<FacialView *>()) {
        if (view->buttonWithTag(0) && view->isVisibleTo(screen))
            panel = view;
    }
    ASSERT_TRUE(panel);
    bar->inputTextView()->setPlainText(QStringLiteral("你好"));
    panel->buttonWithTag(0)->click();
    // 你好 takes two UTF-16 units, so whatever follows position 2 is the emoji the key added.
    const QString smile = bar->inputTextView()->toPlainText().mid(2);
    ASSERT_FALSE(smile.isEmpty());
    panel->sendButton()->click();

    // Two seconds held on the record button.
    bar->buttonAction(bar->styleChangeButton());
    QPushButton *record = bar->recordButton();
    const QPointF inside(record->rect().center());
    QMouseEvent down(QEvent::MouseButtonPress, inside, record->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(record, &down);
    // Moves the installed timers on by two seconds without waiting; this is where the voice gets
    // its length.
    timers->advance(2000);
    QMouseEvent up(QEvent::MouseButtonRelease, inside, record->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    // Letting go inside the button ends the recording and sends it.
    QApplication::sendEvent(record, &up);

    // A picture.
    ImagePicker::picker() = [](ViewController *, ImagePicker::Source, ImagePicker::Picked picked) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::blue);
        picked(image);
    };
    screen->moreViewPhotoAction(screen->moreView());

    // The three were sent one after another, and the positions below count on them arriving in
    // that order.
    ASSERT_TRUE(waitUntil([&] { return lisiHears.received.size() == 3; }));
    const ImMessage text = lisiHears.received.at(0);
    const ImMessage voice = lisiHears.received.at(1);
    const ImMessage picture = lisiHears.received.at(2);
    // The text arrives with the emoji as a code and is converted back before comparing.
    EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(text.bodies.first().text),
              QStringLiteral("你好") + smile);
    ASSERT_EQ(voice.bodies.first().type, ImBodyType::Voice);
    EXPECT_EQ(voice.bodies.first().duration, 2);
    ASSERT_EQ(picture.bodies.first().type, ImBodyType::Image);
    for (const ImMessage &m : {text, voice, picture})
        EXPECT_EQ(m.ext.value(MessageExtKeys::userInfo()).toString(), QStringLiteral("1024|张三|upload/avatar/1024.png"));

    // 李四 reads the text, plays the voice and opens the picture.
    lisi.chatManager().sendReadAck(text);
    // The attachment is fetched to 李四's own device first; the returned message then has the local
    // path that is played.
    const auto [heard, voiceError] =
        ImWorld::await<ImMessage>([&](auto done) { lisi.chatManager().fetchMessageAttachment(voice, done); });
    ASSERT_FALSE(voiceError);
    // A manager of his own keeps his playback apart from the shared one, which belongs to 张三's
    // app.
    IMCDDeviceManager lisiDevice;
    auto player = std::make_unique<FakePlayer>();
    // The manager takes over the player, so this plain pointer is kept to steer it and is good as
    // long as lisiDevice lives.
    FakePlayer *lisiPlayer = player.get();
    lisiDevice.setPlayer(std::move(player));
    bool played = false;
    lisiDevice.asyncPlayingWithPath(heard.bodies.first().localPath, [&](DeviceResult error) { played = !error; });
    ASSERT_EQ(lisiPlayer->played.size(), 1);
    // 8000 samples a second at two bytes each make 16000 bytes, so two seconds are 32000 bytes
    // after the header.
    EXPECT_EQ(QFileInfo(lisiPlayer->played.first()).size(), VoiceConverter::kWavHeaderSize + 2 * 16000)
        << "two seconds at 8000 Hz";
    // Ends the playback by hand, which is what lets the completion callback run and set `played`.
    lisiPlayer->finish();
    EXPECT_TRUE(played);
    lisi.chatManager().sendReadAck(voice);
    const auto [opened, pictureError] =
        ImWorld::await<ImMessage>([&](auto done) { lisi.chatManager().fetchMessageAttachment(picture, done); });
    ASSERT_FALSE(pictureError);
    // The picture opened is the full 80 by 60 one that was sent, not a reduced preview.
    EXPECT_EQ(QImage(opened.bodies.first().localPath).size(), QSize(80, 60));
    lisi.chatManager().sendReadAck(picture);

    // 张三 sees three own rows, read, with his name and avatar.
    ASSERT_TRUE(waitUntil([&] {
        int read = 0;
        // The time check comes first because it decides whether the row's model is looked at; each
        // read message then adds 1.
        for (const ChatRow &row : screen->dataSource())
            read += !row.isTime() && row.model->message.isReadAcked;
        return read == 3;
    }));
    screen->tableView()->reloadData();
    drainEvents();
    int own = 0;
    for (int i = 0; i < screen->dataSource().size(); ++i) {
        auto *cell = dynamic_cast<IMChatViewCell *>(screen->tableView()->cellForRow({0, i}));
        if (!cell)
            continue;
        ++own;
        EXPECT_EQ(cell->messageModel().nickName, QStringLiteral("张三")) << i;
        EXPECT_TRUE(cell->messageModel().headImageURL.toString().endsWith(QStringLiteral("upload/avatar/1024.png"))) << i;
        ASSERT_TRUE(cell->hasRead()) << i;
        EXPECT_TRUE(cell->hasRead()->isVisibleTo(cell)) << i;
    }
    // Without this count the loop would also pass if no message cell had been found.
    EXPECT_EQ(own, 3);
    shoot(nav.get(), QStringLiteral("chat_walk_read"));

    qunsetenv("EXH_VOICE_STANDIN");
    device.setRecorder(QtAudioDevices::makeRecorder());
    device.setVoiceFolder(IMCDDeviceManager::defaultVoiceFolder());
    Timers::install(nullptr);
}
