// "公司介绍": the sections an organisation's roles give, the texts shown, and where the
// phone, web and exhibition rows lead.
#include "ServicesTestSupport.h"

#include "platform/ExternalUrl.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "services/KIVOrgDetailViewController.h"
#include "services/OrgSections.h"

namespace {
using Row = OrgSections::Row;

// Adds two recorders to the services fixture: sheets keeps the action sheets shown and lets a test
// answer them, and opened keeps the addresses that would have left the app.
class OrgDetailTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        sheets = std::make_shared<RecordingActionSheetPresenter>();
        ActionSheets::install(sheets);
        // Returning true tells the caller that the address was taken. The lambda holds this
        // fixture, so it must not stay installed after the test.
        ExternalUrl::opener() = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    void TearDown() override
    {
        // Takes out the lambda that points at this fixture before the fixture is destroyed.
        ExternalUrl::reset();
        ServicesTest::TearDown();
    }

    KIVOrgDetailViewController *openOrg(int id)
    {
        auto *page = open<KIVOrgDetailViewController>(QStringLiteral("orgDetail"), {{QStringLiteral("org_id"), id}});
        if (page) {
            // Waits for the end of loading rather than for data, so it also returns for an
            // organisation the back end refuses.
            EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        }
        return page;
    }

    // Every section has one row, so the section alone names it. Scrolling first makes sure that
    // the cell exists; its labels are joined with a bar, as in "合作信息|暂无信息". No cell gives an empty
    // string.
    static QString rowText(KIVOrgDetailViewController *page, int section)
    {
        page->tableView()->scrollToRow({section, 0});
        TableViewCell *cell = page->tableView()->cellForRow({section, 0});
        QStringList texts;
        if (cell)
            for (QLabel *label : cell->contentView()->findChildren<QLabel *>())
                texts << label->text();
        return texts.join(QLatin1Char('|'));
    }

    std::shared_ptr<RecordingActionSheetPresenter> sheets;
    QList<QUrl> opened;
};

// In the types text, 2 adds the hosted row and 4 the attended row, hosted first whatever the order
// of the digits. Other digits add nothing, so "13" gives the same five rows as an empty text, and
// "24" gives seven.
TEST(OrgSectionsTest, RolesPlaceTheExhibitionRows)
{
    const QList<Row> head{Row::Header, Row::Phone, Row::Web};
    const QList<Row> tail{Row::Introduction, Row::Cooperation};
    const struct
    {
        const char *types;
        QList<Row> middle;
    } cases[] = {
        {"24", {Row::Hosted, Row::Attended}},
        {"42", {Row::Hosted, Row::Attended}},
        {"2", {Row::Hosted}},
        {"4", {Row::Attended}},
        {"", {}},
        {"13", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrgSections::rows(QString::fromLatin1(c.types)), head + c.middle + tail) << c.types;
}

TEST(OrgSectionsTest, PhoneAndWebAddressesAreBuiltSafely)
{
    // Spaces and dashes are dropped while the leading plus and the digits stay; a text without
    // digits gives an empty address.
    EXPECT_EQ(OrgSections::phoneUrl(QStringLiteral("+86 10-8460 0000")), QUrl(QStringLiteral("tel://+861084600000")));
    EXPECT_TRUE(OrgSections::phoneUrl(QStringLiteral("暂无")).isEmpty());
    EXPECT_TRUE(OrgSections::phoneUrl(QString()).isEmpty());
    EXPECT_EQ(OrgSections::webUrl(QStringLiteral("www.example.com/expo")), QUrl(QStringLiteral("http://www.example.com/expo")));
    EXPECT_EQ(OrgSections::webUrl(QStringLiteral("http://example.org")), QUrl(QStringLiteral("http://example.org")));
    EXPECT_TRUE(OrgSections::webUrl(QString()).isEmpty());
    EXPECT_TRUE(OrgSections::webUrl(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(OrgSections::cooperationText(QString()), QStringLiteral("暂无信息"));
    EXPECT_EQ(OrgSections::plainText(QStringLiteral("<p>a <b>b</b></p>")), QStringLiteral("a b"));
}

TEST_F(OrgDetailTest, BothRolesGiveSevenSectionsAndRowsLeadOn)
{
    KIVOrgDetailViewController *page = openOrg(77);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("公司介绍"));
    EXPECT_EQ(backend.requests(QStringLiteral("/app/getOrg")).first().fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QStringLiteral("77")}}));
    // Three head rows, both exhibition rows and two tail rows.
    ASSERT_EQ(page->tableView()->numberOfSections(), 7);
    EXPECT_EQ(rowText(page, 1), QStringLiteral("电话: 021-5888 6666"));
    EXPECT_EQ(rowText(page, 2), QStringLiteral("网址: www.example.com/expo"));
    EXPECT_EQ(rowText(page, 3), QStringLiteral("主办过的展会"));
    EXPECT_EQ(rowText(page, 4), QStringLiteral("参加过的展会"));
    EXPECT_TRUE(rowText(page, 5).startsWith(QStringLiteral("公司介绍|")));
    EXPECT_TRUE(rowText(page, 6).startsWith(QStringLiteral("合作信息|")));
    // Reading the texts scrolled the table down to section 6, so it goes back to the top before
    // the picture is taken.
    page->tableView()->setContentOffset(0);
    grab(window.get(), QStringLiteral("org_detail.png"));

    page->tableView()->tapRow({1, 0});
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("拨打电话"));
    EXPECT_EQ(sheets->shown().back().otherTitles, QStringList{QStringLiteral("呼叫 021-5888 6666")});
    sheets->answer(1); // cancel
    EXPECT_TRUE(opened.isEmpty());
    // The same row again, this time answered with button 0, the call.
    page->tableView()->tapRow({1, 0});
    sheets->answer(0);
    page->tableView()->tapRow({2, 0});
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("网页跳转"));
    sheets->answer(0);
    // Exactly two addresses, so the cancelled sheet left none behind. The number loses its dash
    // and space on the way.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("tel://02158886666")), QUrl(QStringLiteral("http://www.example.com/expo"))}));

    page->tableView()->tapRow({4, 0});
    auto *list = nav->topViewController();
    ASSERT_NE(list, page);
    // The attended row hands on the organisation's id and flag 4 for the list to work with.
    QVariantMap expected{{QStringLiteral("enterpiseId"), 77}, {QStringLiteral("operationFlag"), 4}};
    auto *placeholder = dynamic_cast<PlaceholderViewController *>(list);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->properties(), expected);
}

TEST_F(OrgDetailTest, OneRoleTakesSectionThreeAndEmptyCooperationReadsNoInformation)
{
    KIVOrgDetailViewController *page = openOrg(79);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->tableView()->numberOfSections(), 6);
    // Without a hosted row the attended one moves up from section 4 to 3, and cooperation from 6
    // to 5. A tap must therefore be matched to the row's kind, not to a fixed section number.
    EXPECT_EQ(rowText(page, 3), QStringLiteral("参加过的展会"));
    EXPECT_TRUE(rowText(page, 5).endsWith(QStringLiteral("|暂无信息")));
    EXPECT_EQ(page->tableView()->rectForRow({5, 0}).height(), 100);

    // No roles, no phone: the rows are built and a call opens nothing.
    KIVOrgDetailViewController *bare = openOrg(80);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->tableView()->numberOfSections(), 5);
    // The sheet still comes up without a number; choosing the call then yields an empty address,
    // which is not opened.
    bare->tableView()->tapRow({1, 0});
    sheets->answer(0);
    EXPECT_TRUE(opened.isEmpty());

    // An unknown organisation says why and keeps the waiting page.
    KIVOrgDetailViewController *missing = openOrg(5);
    ASSERT_NE(missing, nullptr);
    // Five is the head and tail alone, as no roles are known.
    EXPECT_EQ(missing->tableView()->numberOfSections(), 5);
    EXPECT_TRUE(alerts->messages().join(QLatin1Char('\n')).contains(QStringLiteral("机构不存在")));
}
} // namespace
