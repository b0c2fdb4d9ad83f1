// Push options: what a save sends, and the screens that edit them and the push nickname.
#include "ImContactsFixture.h"

#include <QLineEdit>

#include "imcontacts/EditNicknameViewController.h"
#include "imcontacts/PushNotificationViewController.h"
#include "imcontacts/PushOptionsForm.h"
#include "ui/SwitchView.h"

namespace {
// Checks first which options the form would send, then how the two screens edit and save them. The
// arguments follow the fields: display style, do-not-disturb status (0 all day, 1 night, 2 off),
// start hour and end hour, with -1 for an hour that is not set. The form tests need no client:
// refresh takes the current options, an edit changes the form, and changes() compares the two and
// gives either nothing or a full set to send. The screen tests put known options into the client
// before they open a screen, and wait after saving because the answer comes later.
ImPushOptions options(int style, int status, int start, int end, const QString &nickname = {})
{
    ImPushOptions o;
    o.displayStyle = style;
    o.noDisturbStatus = status;
    o.noDisturbStart = start;
    o.noDisturbEnd = end;
    o.nickname = nickname;
    return o;
}
} // namespace

TEST(PushOptionsFormTest, SendsOnlyWhatDiffers)
{
    // `client` is what the form reads and is later compared with, `edit` is the user's choice, and
    // an empty `sent` means that nothing may go out.
    struct Case
    {
        const char *name;
        ImPushOptions client;
        std::function<void(PushOptionsForm &)> edit;
        std::optional<ImPushOptions> sent;
    };
    const auto same = [](PushOptionsForm &) {};
    // Off always goes with the hours -1 and -1. So a client at off with 22 to 7 gets a clean-up
    // even without an edit, while one at off with unset hours gets nothing.
    const Case cases[] = {
        {"unchanged", options(0, 1, 22, 7), same, std::nullopt},
        {"off with unset hours", options(0, 2, -1, -1), same, std::nullopt},
        // The hours are not read while do-not-disturb is off, so stale ones are cleared.
        {"off with stale hours", options(0, 2, 22, 7), same, options(0, 2, -1, -1)},
        {"night", options(0, 2, -1, -1), [](PushOptionsForm &f) { f.chooseNight(); }, options(0, 1, 22, 7)},
        // The status alone differs: it must still go out.
        {"night over off with the night hours", options(0, 2, 22, 7), [](PushOptionsForm &f) { f.chooseNight(); },
         options(0, 1, 22, 7)},
        {"all day", options(0, 1, 22, 7), [](PushOptionsForm &f) { f.chooseAllDay(); }, options(0, 0, 0, 24)},
        {"off", options(0, 1, 22, 7), [](PushOptionsForm &f) { f.chooseOff(); }, options(0, 2, -1, -1)},
        {"display only", options(0, 1, 22, 7), [](PushOptionsForm &f) { f.pushDisplayStyle = 1; },
         options(1, 1, 22, 7)},
        {"nickname", options(0, 1, 22, 7, QStringLiteral("a")), [](PushOptionsForm &f) { f.nickName = QStringLiteral("b"); },
         options(0, 1, 22, 7, QStringLiteral("b"))},
        {"empty nickname is no change", options(0, 1, 22, 7, QStringLiteral("a")),
         [](PushOptionsForm &f) { f.nickName.clear(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        PushOptionsForm form;
        form.refresh(c.client);
        c.edit(form);
        const std::optional<ImPushOptions> sent = form.changes(c.client);
        // A mismatch ends the test here; going on would read an optional that holds no value.
        ASSERT_EQ(sent.has_value(), c.sent.has_value()) << c.name;
        if (!sent)
            continue;
        // All five fields are compared, because a save sends the whole set: fields that were not
        // edited must keep the client's values.
        EXPECT_EQ(sent->displayStyle, c.sent->displayStyle) << c.name;
        EXPECT_EQ(sent->noDisturbStatus, c.sent->noDisturbStatus) << c.name;
        EXPECT_EQ(sent->noDisturbStart, c.sent->noDisturbStart) << c.name;
        EXPECT_EQ(sent->noDisturbEnd, c.sent->noDisturbEnd) << c.name;
        EXPECT_EQ(sent->nickname, c.sent->nickname) << c.name;
    }
}

TEST(PushOptionsFormTest, NothingReadAndNothingChosenSendsNothing)
{
    PushOptionsForm form;
    form.refresh(std::nullopt);
    // The status -1 means neither read nor chosen. It must not be sent as if it were a choice.
    EXPECT_EQ(form.noDisturbingStatus, -1);
    EXPECT_FALSE(form.changes(std::nullopt).has_value());
}

class PushOptionsScreenTest : public ImContactsFixture
{
protected:
    // A fatal gtest assertion needs a function that returns void, and it leaves only this helper,
    // not the test that called it. The second part of the awaited pair is the error, which must be
    // empty.
    void setClientOptions(const ImPushOptions &o)
    {
        ASSERT_FALSE((ImWorld::await<ImPushOptions>([&](auto done) { app->updatePushOptions(o, done); }).second));
    }
    PushNotificationViewController *openOptions()
    {
        return open<PushNotificationViewController>(QStringLiteral("PushNotificationViewController"));
    }
    // Section 1 holds the choices in status order: row 0 all day, row 1 night, row 2 off. A row
    // without a cell counts as unchecked, so a false result alone does not prove that the row is
    // there.
    static bool checked(PushNotificationViewController *screen, int row)
    {
        TableViewCell *cell = screen->tableView()->cellForRow({1, row});
        return cell && cell->accessoryType() == TableViewCell::Accessory::Checkmark;
    }
};

TEST_F(PushOptionsScreenTest, NightChoiceIsSavedAndTheScreenCloses)
{
    setClientOptions(options(0, 2, -1, -1));
    auto *screen = openOptions();
    EXPECT_TRUE(checked(screen, 2));
    screen->tableView()->tapRow({1, 1});
    // The check mark moves on the tap, before anything is saved, and must leave the old row.
    EXPECT_TRUE(checked(screen, 1));
    EXPECT_FALSE(checked(screen, 2));
    screen->savePushOptions();
    ASSERT_TRUE(waitUntil([&] { return app->pushOptions()->noDisturbStatus == 1; }));
    EXPECT_EQ(app->pushOptions()->noDisturbStart, 22);
    EXPECT_EQ(app->pushOptions()->noDisturbEnd, 7);
    // The screen closes after the save has been answered, so this needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root.data(); }));
}

TEST_F(PushOptionsScreenTest, AllDayAsksFirstAndNoKeepsTheCheck)
{
    setClientOptions(options(0, 1, 22, 7));
    auto *screen = openOptions();
    screen->tableView()->tapRow({1, 0});
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].title, tr("prompt"));
    EXPECT_EQ(alerts->shown()[0].message, tr("setting.sureNotDisturb"));
    EXPECT_EQ(alerts->shown()[0].buttons, (QStringList{tr("no"), tr("yes")}));
    // The answer is an index into the buttons checked above, so 0 is "no". Both the check mark and
    // the form must then still say night.
    alerts->answer(0);
    EXPECT_TRUE(checked(screen, 1));
    EXPECT_EQ(screen->form().noDisturbingStatus, 1);

    screen->tableView()->tapRow({1, 0});
    alerts->answer(1);
    EXPECT_TRUE(checked(screen, 0));
    // All day is kept as the span from 0 to 24, not as unset hours.
    EXPECT_EQ(screen->form().noDisturbingStart, 0);
    EXPECT_EQ(screen->form().noDisturbingEnd, 24);
}

TEST_F(PushOptionsScreenTest, DisplaySwitchAloneSendsOnlyTheStyle)
{
    // The hours 21 to 6 differ on purpose from the 22 to 7 of the night choice. If saving the
    // display style put the night hours in again, the last checks would show it.
    setClientOptions(options(0, 1, 21, 6));
    auto *screen = openOptions();
    EXPECT_FALSE(screen->pushDisplaySwitch()->isChecked());
    screen->pushDisplaySwitch()->click();
    EXPECT_EQ(screen->form().pushDisplayStyle, 1);
    screen->savePushOptions();
    ASSERT_TRUE(waitUntil([&] { return app->pushOptions()->displayStyle == 1; }));
    EXPECT_EQ(app->pushOptions()->noDisturbStatus, 1);
    EXPECT_EQ(app->pushOptions()->noDisturbStart, 21);
    EXPECT_EQ(app->pushOptions()->noDisturbEnd, 6);

    // A screen opened on details shows the switch on.
    auto *again = openOptions();
    EXPECT_TRUE(again->pushDisplaySwitch()->isChecked());
}

TEST_F(PushOptionsScreenTest, NicknameEditorRefusesEmptyAndSetsThePushNickname)
{
    auto *editor = open<EditNicknameViewController>(QStringLiteral("EditNicknameViewController"));
    EXPECT_EQ(editor->nickTextField()->geometry(), QRect(15, 20, 290, 40));
    // The rows are stacked with gaps of 10: the field ends at 20 + 40 = 60 and the button starts
    // at 70; the button ends at 110 and the tip starts at 120.
    EXPECT_EQ(editor->saveButton()->geometry(), QRect(15, 70, 290, 40));
    EXPECT_EQ(editor->tipLabel()->geometry().top(), 120);
    // The resting style is read from the screen, so the later comparison asks for exactly the same
    // style back and does not depend on its wording.
    const QString grey = editor->tipLabel()->styleSheet();

    editor->saveButton()->click();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, tr("setting.namenotempty"));
    EXPECT_EQ(nav->topViewController(), editor);

    editor->nickTextField()->setText(QStringLiteral("多多"));
    EXPECT_TRUE(editor->tipLabel()->styleSheet().contains(QStringLiteral("red")));
    // Emptying the field has to undo the red, so the tip follows the text in both directions.
    editor->nickTextField()->clear();
    EXPECT_EQ(editor->tipLabel()->styleSheet(), grey);
    editor->nickTextField()->setText(QStringLiteral("多多"));
    editor->saveButton()->click();
    // The nickname is checked in the client first, then the closing of the screen, as both follow
    // the save with a delay.
    ASSERT_TRUE(waitUntil([&] { return app->pushOptions()->nickname == QStringLiteral("多多"); }));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root.data(); }));
}
