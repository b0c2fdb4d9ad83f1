/*
 * Opens an exhibitor's staff list against the sample back end and checks the rows, the names kept
 * in the local table and where each choice of the contact sheet leads. A test opens the screen,
 * waits until its data or an alert arrives, then taps rows and answers the sheet. Results are read
 * from the recorded requests, the opened URLs, the navigation stack and the table store. The table
 * store is shared by the whole process, so each test gives it a temporary directory of its own and
 * closes it at the end.
 */
#include <QLabel>
#include <QTemporaryDir>

#include "core/model/RecordMapper.h"
#include "core/store/TableStore.h"
#include "services/KIVEeUserListViewController.h"
#include "services/ServicesScreens.h"
#include "support/ScreenTestFixture.h"
#include "ui/KIVContactsTableViewCell.h"

namespace {
class EeUserListTest : public ScreenTestFixture
{
protected:
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        // Set before a screen opens, so that what the screen writes lands in this test's own
        // directory.
        TableStore::useDirectory(dbDir.path());
        ServicesScreens::registerScreens();
    }

    void TearDown() override
    {
        ScreenTestFixture::TearDown();
        // Closed here while the directory still exists; `dbDir` is removed later, when the fixture
        // object is destroyed.
        TableStore::shared().close();
    }

    // Returns once both staff rows have arrived. EXPECT cannot stop the test, so callers check the
    // pointer themselves.
    KIVEeUserListViewController *openStaff()
    {
        auto *list = open<KIVEeUserListViewController>(QStringLiteral("KIVEeUserListViewController"),
                                                       {{QStringLiteral("ee_Id"), 5001}, {QStringLiteral("from_user_id"), 0}});
        EXPECT_NE(list, nullptr);
        if (list) {
            EXPECT_TRUE(waitUntil([&] { return list->dataArray().size() == 2; }));
        }
        return list;
    }

    // Taps the person's row and answers the sheet with the button.
    void choose(KIVEeUserListViewController *list, int row, int button)
    {
        list->tableView()->tapRow({0, row});
        // The events are run after the tap so that the sheet is up before it is answered, and
        // again after the answer so that the chosen screen or URL has opened.
        QCoreApplication::processEvents();
        // A failure here leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(sheets->answer(button));
        QCoreApplication::processEvents();
    }

    QTemporaryDir dbDir;
};

UserMini4List mini(int id, const QString &name, const QString &avatar)
{
    UserMini4List row;
    row.lId = id;
    row.name = name;
    row.avatar = avatar;
    return row;
}
} // namespace

TEST_F(EeUserListTest, ListsTheStaffAndKeepsTheirNamesForTheChats)
{
    // A hundred and fifty people already kept, the staff member among the last ones under an
    // older name.
    for (int id = 1; id <= 150; ++id)
        ASSERT_TRUE(TableStore::shared().insert(mini(id, QStringLiteral("用户%1").arg(id), {})));
    // With this row the table holds 151 people, and 2011 has to be updated in place, not added
    // again.
    ASSERT_TRUE(TableStore::shared().insert(mini(2011, QStringLiteral("旧名字"), QStringLiteral("old.png"))));

    KIVEeUserListViewController *list = openStaff();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("在线沟通"));
    // Exactly one request goes out, with the exhibitor's id and the opener's `from_user_id` of 0.
    EXPECT_EQ(sentTo(QStringLiteral("/app/listEeu")), (QList<QMap<QString, QString>>{{{"p.id1", "5001"}, {"p.id2", "0"}}}));

    const QList<UserMini4List> kept = TableStore::shared().search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), 2011));
    // One row, not two: the new name and avatar replaced the old ones under the same id.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().name, QStringLiteral("林峰"));
    EXPECT_EQ(kept.first().avatar, QStringLiteral("upload/avatar/2011.png"));
    EXPECT_EQ(TableStore::shared().search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), 2012)).size(), 1);
    // 151 rows before; 2011 was replaced and 2012 added, which makes 152.
    EXPECT_EQ(TableStore::shared().count<UserMini4List>(), 152);

    // The cast gives null for a cell of another type, so the assertion also checks which cell
    // class the list uses.
    auto *cell = dynamic_cast<KIVContactsTableViewCell *>(list->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The company's people, with the titles their cards and profiles show.
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("林峰"));
    EXPECT_EQ(cell->subtitleLabel()->text(), QStringLiteral("销售经理"));
    auto *second = dynamic_cast<KIVContactsTableViewCell *>(list->tableView()->cellForRow({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->titleLabel()->text(), QStringLiteral("高雪"));
    EXPECT_EQ(second->subtitleLabel()->text(), QStringLiteral("技术支持"));
    list->grab().save(QDir::temp().filePath(QStringLiteral("staff_list.png")));
}

TEST_F(EeUserListTest, ABusinessErrorKeepsTheListEmpty)
{
    // Registered before the screen opens, since the screen sends its request on opening.
    backend.registerAction(QStringLiteral("/app/listEeu"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(109005, QStringLiteral("展商已下线"));
    });
    // Opened directly, because `openStaff` waits for two rows that do not come here.
    auto *list = open<KIVEeUserListViewController>(QStringLiteral("KIVEeUserListViewController"), {{QStringLiteral("ee_Id"), 5001}});
    ASSERT_NE(list, nullptr);
    // The list is empty before the reply too, so the checks below mean something only once the
    // alert shows that the error was handled.
    ASSERT_TRUE(waitUntil([&] { return alertTexts().contains(QStringLiteral("展商已下线")); }));
    EXPECT_TRUE(list->dataArray().isEmpty());
    EXPECT_EQ(TableStore::shared().count<UserMini4List>(), 0);
}

TEST_F(EeUserListTest, TheSheetCallsTextsChatsOrOpensTheCard)
{
    KIVEeUserListViewController *list = openStaff();
    ASSERT_NE(list, nullptr);
    // Tapped without `choose`, so the sheet can be looked at before it is answered.
    list->tableView()->tapRow({0, 0});
    ASSERT_FALSE(sheets->shown().empty());
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("请选择沟通方式"));
    EXPECT_EQ(sheets->shown().back().buttonTitles(),
              (QStringList{"拨打电话", "发送短信", "发送即时消息", "查看名片", "取消"}));
    // Buttons count from 0 in the order above, so 4 is 取消: no URL opens and the stack keeps its
    // two screens.
    ASSERT_TRUE(sheets->answer(4));
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_EQ(nav->viewControllers().size(), 2);

    // Only the number's digits leave the app; a person without a number opens nothing.
    choose(list, 0, 0);
    choose(list, 0, 1);
    choose(list, 1, 0);
    choose(list, 1, 1);
    // Compared after all four choices: row 0 gives the call and the text, row 1 adds nothing.
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("tel://13600000011")), QUrl(QStringLiteral("sms://13600000011"))}));

    choose(list, 0, 2);
    PlaceholderViewController *chat = topPlaceholder();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->screenName(), QStringLiteral("ChatViewController"));
    // The chat is addressed by the person's user id, written as text.
    EXPECT_EQ(chat->property(QStringLiteral("chatter")).toString(), QStringLiteral("2011"));
    EXPECT_EQ(chat->property(QStringLiteral("conversationType")).toInt(), 0);
    EXPECT_EQ(chat->property(QStringLiteral("title")).toString(), QStringLiteral("林峰"));
    // Back to the staff list, whose rows the next choice taps.
    nav->popViewController(false);

    // Not in the card holder: the user's card; in it: the contact's card.
    choose(list, 1, 3);
    PlaceholderViewController *card = topPlaceholder();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->screenName(), QStringLiteral("KIVUserCardDetailViewController"));
    EXPECT_EQ(card->property(QStringLiteral("operationFlag")).toInt(), 2);
    // The second person's user id, which is also what the card holder is searched for below.
    EXPECT_EQ(card->property(QStringLiteral("userId")).toInt(), 2012);
    nav->popViewController(false);

    ContactsDetail contact;
    // The contact's own id differs from the user's, so a match on the wrong field would not find
    // it.
    contact.lId = 88;
    contact.user_id = 2012;
    ASSERT_TRUE(TableStore::shared().insert(contact));
    // The same tap on the same open list now leads elsewhere, so the card holder is looked up at
    // the time of the choice, not when the list loads.
    choose(list, 1, 3);
    card = topPlaceholder();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->screenName(), QStringLiteral("KIVContactsCardDetailViewController"));
    EXPECT_EQ(card->property(QStringLiteral("operationFlag")).toInt(), 0);
    // The contact is handed over as a map and turned back into a record here to read whose card it
    // is.
    EXPECT_EQ(RecordMapper::fromJson<ContactsDetail>(QJsonObject::fromVariantMap(card->property(QStringLiteral("contactsDetail")).toMap())).user_id,
              2012);
}
