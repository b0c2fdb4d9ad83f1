// From a contact's card to the contact's company: the card holder, the card, "展商展品", the
// exhibitor page and its staff, against the sample back end.
#include "CardsTestSupport.h"

#include <QLabel>
#include <QTest>

#include "cards/KIVContactsCardDetailViewController.h"
#include "cards/KIVContactsCardListViewController.h"
#include "cards/KIVContactsCardTableViewCell.h"
#include "services/KIVEeUserListViewController.h"
#include "services/KIVExhibitorDetailViewController.h"
#include "services/ServicesScreens.h"
#include "support/VisibleButton.h"
#include "ui/KIVContactsTableViewCell.h"

namespace {

class CardToExhibitorTest : public CardsTest
{
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        const QStringList before = ScreenRegistry::names();
        ServicesScreens::registerScreens();
        for (const QString &name : ScreenRegistry::names())
            if (!before.contains(name))
                m_added << name;
    }
    void TearDown() override
    {
        CardsTest::TearDown();
        // The other card tests see these screens as placeholders.
        for (const QString &name : m_added)
            ScreenRegistry::remove(name);
    }

    // The holder's row whose title starts with the name.
    static std::optional<IndexPath> rowNamed(TableView *table, const QString &name)
    {
        for (int section = 0; section < table->numberOfSections(); ++section)
            for (int row = 0; row < table->numberOfRows(section); ++row) {
                table->scrollToRow({section, row});
                const auto *cell = dynamic_cast<KIVContactsCardTableViewCell *>(table->cellForRow({section, row}));
                if (cell && cell->titleLabel()->text().startsWith(name))
                    return IndexPath{section, row};
            }
        return std::nullopt;
    }

    QStringList m_added;
};

TEST_F(CardToExhibitorTest, TheExhibitorButtonOpensTheContactsCompany)
{
    auto *holder = showNamed<KIVContactsCardListViewController>(QStringLiteral("KIVContactsCardListViewController"));
    ASSERT_NE(holder, nullptr);
    std::optional<IndexPath> row;
    ASSERT_TRUE(waitUntil([&] { return (row = rowNamed(holder->tableView(), QStringLiteral("赵六"))).has_value(); }));
    holder->tableView()->tapRow(*row);
    auto *card = dynamic_cast<KIVContactsCardDetailViewController *>(top());
    ASSERT_NE(card, nullptr);

    QPushButton *button = visibleButton(card, QStringLiteral("展商展品"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *page = dynamic_cast<KIVExhibitorDetailViewController *>(top());
    ASSERT_NE(page, nullptr);
    // 赵六 works at 苏州精密机械有限公司: its page and products, no "no such exhibitor".
    ASSERT_TRUE(waitUntil([&] { return page->exhibitorDetail().has_value() || !alerts->shown().empty(); }));
    EXPECT_TRUE(alerts->messages().isEmpty()) << alerts->messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(page->nameLabel()->text().toStdString(), "苏州精密机械有限公司");
    ASSERT_TRUE(waitUntil([&] { return page->dataArray().size() == 2; }));
    EXPECT_EQ(page->dataArray().at(0).exhibitor_name, QStringLiteral("苏州精密机械有限公司"));

    // Its "在线交流" lists the company's people as their cards name them.
    QTest::mouseClick(page->toolBarBtn03(), Qt::LeftButton);
    auto *staff = dynamic_cast<KIVEeUserListViewController *>(top());
    ASSERT_NE(staff, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !staff->dataArray().isEmpty(); }));
    auto *cell = dynamic_cast<KIVContactsTableViewCell *>(staff->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("赵六"));
    EXPECT_EQ(cell->subtitleLabel()->text(), QStringLiteral("技术总监"));
    EXPECT_EQ(staff->dataArray().size(), 1);
}

} // namespace
